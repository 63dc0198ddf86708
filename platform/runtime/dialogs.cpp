#include "platform/runtime/dialogs.h"

#include "platform/runtime/app_info.h"
#include "platform/runtime/focus_return.h"

#include <QApplication>
#include <QGridLayout>
#include <QStyle>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Message texts break lines at CR LF, a lone CR or a lone LF.
QString displayText(QString text)
{
    // CR LF has to go first; replacing lone CRs before it would turn one CR LF into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int result;
    const char* text;
};

// The order of the list matters: the default button is picked by position in it. A set outside the
// known ones gets OK alone, matching the default case of MsgBoxCancelResult.
QList<ButtonSpec> buttonsOf(int buttonSet)
{
    switch (buttonSet) {
    case vbOKCancel:
        return {{QMessageBox::Ok, vbOK, "OK"}, {QMessageBox::Cancel, vbCancel, "Cancel"}};
    case vbAbortRetryIgnore:
        return {{QMessageBox::Abort, vbAbort, "&Abort"}, {QMessageBox::Retry, vbRetry, "&Retry"},
                {QMessageBox::Ignore, vbIgnore, "&Ignore"}};
    case vbYesNoCancel:
        return {{QMessageBox::Yes, vbYes, "&Yes"}, {QMessageBox::No, vbNo, "&No"},
                {QMessageBox::Cancel, vbCancel, "Cancel"}};
    case vbYesNo:
        return {{QMessageBox::Yes, vbYes, "&Yes"}, {QMessageBox::No, vbNo, "&No"}};
    case vbRetryCancel:
        return {{QMessageBox::Retry, vbRetry, "&Retry"}, {QMessageBox::Cancel, vbCancel, "Cancel"}};
    default:
        return {{QMessageBox::Ok, vbOK, "OK"}};
    }
}

// A message box sizes itself to its text alone, and the desktop cuts a
// longer title ("Error compacti...base"): a strut as wide as the title (in
// a bold title-bar font, beside the window's icon and buttons) keeps it whole.
void keepTitleWhole(QMessageBox& mb, const QString& title)
{
    auto* grid = qobject_cast<QGridLayout*>(mb.layout());
    if (!grid)
        return;
    QFont font = mb.font();
    font.setBold(true);
    const int titleBar = mb.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // The margins come off because the strut lies inside them: a 300 pixel title with a title bar
    // height of 24 and side margins of 10 gives 300 + 96 - 20 = 376. The strut takes a new last
    // row across all columns, has no height, and belongs to the layout once added.
    const int width = QFontMetrics(font).horizontalAdvance(title) + 4 * titleBar;
    const QMargins margins = grid->contentsMargins();
    grid->addItem(new QSpacerItem(width - margins.left() - margins.right(), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// The real dialogs, modal over the active window.
class QtDialogs : public DialogHandler {
public:
    int msgBox(const DialogRecord& box) override
    {
        QMessageBox mb(QApplication::activeWindow());
        mb.setWindowTitle(box.title);
        mb.setTextFormat(Qt::PlainText);
        mb.setText(displayText(box.prompt));
        switch (box.icon) {
        case vbCritical: mb.setIcon(QMessageBox::Critical); break;
        case vbQuestion: mb.setIcon(QMessageBox::Question); break;
        case vbExclamation: mb.setIcon(QMessageBox::Warning); break;
        case vbInformation: mb.setIcon(QMessageBox::Information); break;
        default: break;
        }
        const QList<ButtonSpec> specs = buttonsOf(box.buttonSet);
        QList<QPushButton*> pushButtons;
        for (const ButtonSpec& spec : specs) {
            QPushButton* b = mb.addButton(spec.button);
            b->setText(QString::fromLatin1(spec.text));
            pushButtons << b;
        }
        const int def = qBound(1, MsgBoxDefaultButton(box.buttons), int(specs.size()));
        mb.setDefaultButton(pushButtons[def - 1]);
        const int cancelResult = MsgBoxCancelResult(box.buttons);
        for (int i = 0; i < specs.size(); ++i)
            if (specs[i].result == cancelResult)
                mb.setEscapeButton(pushButtons[i]);
        keepTitleWhole(mb, box.title);
        const OpenBox open(open_, &mb);
        FocusReturn focusBefore;
        focusBefore.note(&mb);
        mb.exec();
        focusBefore.giveBack(&mb);
        for (int i = 0; i < specs.size(); ++i)
            if (mb.clickedButton() == pushButtons[i])
                return specs[i].result;
        return cancelResult;
    }

    std::optional<QString> inputBox(const DialogRecord& box) override
    {
        QInputDialog dlg(QApplication::activeWindow());
        dlg.setWindowTitle(box.title);
        dlg.setLabelText(displayText(box.prompt));
        dlg.setTextValue(box.defaultText);
        dlg.setOkButtonText(QStringLiteral("OK"));
        dlg.setCancelButtonText(QStringLiteral("Cancel"));
        const OpenBox open(open_, &dlg);
        FocusReturn focusBefore;
        focusBefore.note(&dlg);
        const int result = dlg.exec();
        focusBefore.giveBack(&dlg);
        if (result != QDialog::Accepted)
            return std::nullopt;
        return dlg.textValue();
    }

    void closeOpenBoxes() override
    {
        const QList<QDialog*> open = open_;
        for (QDialog* d : open)
            d->reject();
    }

private:
    struct OpenBox {
        QList<QDialog*>& list;
        QDialog* box;
        OpenBox(QList<QDialog*>& l, QDialog* d) : list(l), box(d) { list.append(d); }
        ~OpenBox() { list.removeOne(box); }
    };
    QList<QDialog*> open_;
};

DialogFailureReporter& failureReporter();

class Unscripted : public DialogHandler {
public:
    int msgBox(const DialogRecord& box) override
    {
        report(box);
        return MsgBoxCancelResult(box.buttons);
    }
    std::optional<QString> inputBox(const DialogRecord& box) override
    {
        report(box);
        return std::nullopt;
    }

private:
    static void report(const DialogRecord& box);
};

QtDialogs& qtDialogs()
{
    static QtDialogs d;
    return d;
}

// Returns a reference to the pointer so that SetDialogHandler can assign through it. The handler
// is not owned, and nullptr stands for the Qt dialogs.
DialogHandler*& currentHandler()
{
    static DialogHandler* h = nullptr;
    return h;
}

DialogFailureReporter& failureReporter()
{
    static DialogFailureReporter r;
    return r;
}

DialogHandler& handler()
{
    DialogHandler* h = currentHandler();
    return h ? *h : qtDialogs();
}

bool& closingAnswers()
{
    static bool on = false;
    return on;
}

QString describe(const DialogRecord& box)
{
    const char* kind = box.kind == DialogRecord::Kind::MsgBox ? "MsgBox" : "InputBox";
    return QStringLiteral("%1 \"%2\" (title \"%3\", buttons %4)")
        .arg(QLatin1String(kind), box.prompt, box.title)
        .arg(box.buttons);
}

void Unscripted::report(const DialogRecord& box)
{
    // Calling an empty std::function throws, so with no reporter set the box is passed over
    // silently.
    if (failureReporter())
        failureReporter()(QStringLiteral("unscripted ") + describe(box));
}

} // namespace

DialogHandler* UnscriptedDialogs()
{
    static Unscripted u;
    return &u;
}

// The argument packs separate bit fields: vbYesNo + vbQuestion + vbDefaultButton2 is 4 + 32 + 256
// = 292, which splits into set 4, icon 32 and default button 2. vbSystemModal lies outside all
// three masks.
int MsgBoxButtonSet(int buttons) { return buttons & 0x7; }
int MsgBoxIcon(int buttons) { return buttons & 0x70; }

int MsgBoxDefaultButton(int buttons)
{
    return ((buttons & 0x300) >> 8) + 1;
}

// Each result must be among those buttonsOf lists for the same set, since the Qt box finds its
// escape button by this value.
int MsgBoxCancelResult(int buttons)
{
    switch (MsgBoxButtonSet(buttons)) {
    case vbOKCancel:
    case vbYesNoCancel:
    case vbRetryCancel:
        return vbCancel;
    case vbYesNo:
        return vbNo;
    case vbAbortRetryIgnore:
        return vbAbort;
    default:
        return vbOK;
    }
}

int MsgBox(const QString& prompt, int buttons, const QString& title)
{
    DialogRecord box;
    box.kind = DialogRecord::Kind::MsgBox;
    box.prompt = prompt;
    box.title = title.isEmpty() ? AppTitle() : title;
    box.buttons = buttons;
    box.buttonSet = MsgBoxButtonSet(buttons);
    box.icon = MsgBoxIcon(buttons);
    if (closingAnswers())
        return MsgBoxCancelResult(buttons);
    const int answer = handler().msgBox(box);
    // A close that came while the box was open overrides the answer.
    return closingAnswers() ? MsgBoxCancelResult(buttons) : answer;
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    DialogRecord box;
    box.kind = DialogRecord::Kind::InputBox;
    box.prompt = prompt;
    box.title = title.isEmpty() ? AppTitle() : title;
    box.defaultText = defaultText;
    if (closingAnswers())
        return QString();
    const std::optional<QString> answer = handler().inputBox(box);
    return answer && !closingAnswers() ? *answer : QString();
}

void SetClosingAnswers(bool on)
{
    closingAnswers() = on;
    if (on)
        handler().closeOpenBoxes();
}

bool ClosingAnswers()
{
    return closingAnswers();
}

// The caller keeps ownership and must keep the handler alive until another one replaces it.
DialogHandler* SetDialogHandler(DialogHandler* h)
{
    DialogHandler* previous = currentHandler();
    currentHandler() = h;
    return previous;
}

DialogFailureReporter SetDialogFailureReporter(DialogFailureReporter reporter)
{
    // Moving leaves the stored reporter in an unspecified state until the next line assigns it.
    DialogFailureReporter previous = std::move(failureReporter());
    failureReporter() = std::move(reporter);
    return previous;
}

// Scripts nest like a stack and must end in reverse order. If an outer script ended before an
// inner one, the inner one would reinstall a pointer to a destroyed object.
DialogScript::DialogScript()
    : previous_(SetDialogHandler(this))
{
}

DialogScript::~DialogScript()
{
    // The previous handler goes back first, so a box opened by the reporter does not reach this
    // dying script. The reporter must not throw here, because an exception leaving a destructor
    // ends the program.
    SetDialogHandler(previous_);
    if (!queue_.isEmpty())
        fail(QStringLiteral("%1 scripted answer(s) were never asked for").arg(queue_.size()));
}

DialogScript& DialogScript::answer(int msgBoxResult)
{
    queue_.append({DialogRecord::Kind::MsgBox, msgBoxResult, std::nullopt});
    return *this;
}

DialogScript& DialogScript::answerText(const QString& text)
{
    queue_.append({DialogRecord::Kind::InputBox, 0, text});
    return *this;
}

DialogScript& DialogScript::cancelInput()
{
    queue_.append({DialogRecord::Kind::InputBox, 0, std::nullopt});
    return *this;
}

void DialogScript::fail(const QString& message)
{
    unexpected_ << message;
    if (failureReporter())
        failureReporter()(message);
}

int DialogScript::msgBox(const DialogRecord& box)
{
    boxes_.append(box);
    // A box of the wrong kind does not use up the answer: with a text queued, a MsgBox fails and
    // gets its cancel result, and the text still waits for the next InputBox.
    if (queue_.isEmpty() || queue_.first().kind != DialogRecord::Kind::MsgBox) {
        fail(QStringLiteral("unexpected ") + describe(box));
        return MsgBoxCancelResult(box.buttons);
    }
    // The queued result is returned as it is, without a check that the box has such a button.
    return queue_.takeFirst().result;
}

std::optional<QString> DialogScript::inputBox(const DialogRecord& box)
{
    boxes_.append(box);
    if (queue_.isEmpty() || queue_.first().kind != DialogRecord::Kind::InputBox) {
        fail(QStringLiteral("unexpected ") + describe(box));
        return std::nullopt;
    }
    return queue_.takeFirst().text;
}
