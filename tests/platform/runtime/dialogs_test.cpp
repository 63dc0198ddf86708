#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Collects what the failure reporter is told instead of failing the test.
class CapturedFailures {
public:
    // The reporter holds a pointer to this object, so it must not outlive it; the destructor takes
    // it out again.
    CapturedFailures()
        : previous_(SetDialogFailureReporter([this](const QString& m) { messages << m; }))
    {
    }
    ~CapturedFailures() { SetDialogFailureReporter(previous_); }
    QStringList messages;

private:
    DialogFailureReporter previous_;
};

// Shows the real Qt dialogs for the length of a test.
class RealDialogs {
public:
    // A null handler selects the real dialogs. The one replaced here is kept, so that later tests
    // get it back.
    RealDialogs() : previous_(SetDialogHandler(nullptr)) {}
    ~RealDialogs() { SetDialogHandler(previous_); }

private:
    DialogHandler* previous_;
};

// Runs act on the modal dialog as soon as it is up; closes whatever is still
// open after that so that a failed check never leaves the test waiting.
void whenModal(std::function<void(QWidget*)> act)
{
    // The timer runs in the event loop of the dialog itself and looks every 10 ms until a modal
    // widget is up. It has no parent and deletes itself after its one use.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before act runs, so that events handled during act cannot start it a second
        // time.
        timer->stop();
        timer->deleteLater();
        act(modal);
        // After a key press or click the box is normally closed already. If not, the reject is
        // queued, so that it runs after this callback has returned.
        if (QApplication::activeModalWidget() == modal)
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    });
    timer->start();
}

} // namespace

TEST(DialogScript, AnswersInOrderAndRecordsEveryBox)
{
    DialogScript script;
    // Answers are used up in the order they are given here, and each must fit the kind of box that
    // asks.
    script.answer(vbNo).answerText("Rock").cancelInput().answer(vbRetry);

    EXPECT_EQ(MsgBox("Delete it?", vbYesNoCancel + vbQuestion + vbDefaultButton2, "Delete"), vbNo);
    EXPECT_EQ(InputBox("Name:", "", "old"), "Rock");
    EXPECT_EQ(InputBox("Name again:"), "");
    EXPECT_EQ(MsgBox("Try again?", vbRetryCancel + vbExclamation), vbRetry);

    ASSERT_EQ(script.count(), 4);
    const DialogRecord& first = script.boxes()[0];
    EXPECT_EQ(first.kind, DialogRecord::Kind::MsgBox);
    EXPECT_EQ(first.prompt, "Delete it?");
    EXPECT_EQ(first.title, "Delete");
    EXPECT_EQ(first.buttonSet, vbYesNoCancel);
    EXPECT_EQ(first.icon, vbQuestion);
    // The record keeps the whole flag value in buttons, next to the button set and the icon taken
    // out of it; the default button is read from that value.
    EXPECT_EQ(MsgBoxDefaultButton(first.buttons), 2);
    EXPECT_EQ(script.boxes()[1].kind, DialogRecord::Kind::InputBox);
    EXPECT_EQ(script.boxes()[1].defaultText, "old");
    EXPECT_EQ(script.boxes()[1].title, AppTitle());   // no title: the application's
    EXPECT_EQ(script.last().icon, vbExclamation);
    EXPECT_TRUE(script.unexpected().isEmpty());
}

TEST(DialogScript, UnansweredBoxesAreReportedAndCancelled)
{
    CapturedFailures failures;
    {
        // The script lives in its own block because leftover answers are reported only when it
        // ends, and the count below needs that report.
        DialogScript script;
        script.answerText("x");
        // A MsgBox where an InputBox answer waits, then boxes past the queue.
        EXPECT_EQ(MsgBox("Sure?", vbYesNo), vbNo);
        // The MsgBox before did not use up the text answer, so it is still there for the first
        // InputBox.
        EXPECT_EQ(InputBox("Name"), "x");
        EXPECT_EQ(MsgBox("Sure?", vbYesNoCancel), vbCancel);
        EXPECT_EQ(MsgBox("Oops", vbAbortRetryIgnore), vbAbort);
        EXPECT_EQ(MsgBox("Note"), vbOK);
        EXPECT_EQ(InputBox("Name"), "");
        // Four message boxes and the second InputBox found no fitting answer, which makes 5. The
        // unused vbYes adds the sixth message after the block. Each unanswered box falls back to
        // the mildest button it has, such as No where there is no Cancel.
        EXPECT_EQ(script.unexpected().size(), 5);
        script.answer(vbYes);   // never asked for: reported when the script ends
    }
    EXPECT_EQ(failures.messages.size(), 6);
    EXPECT_TRUE(failures.messages.first().contains("Sure?"));
}

TEST(DialogScript, NestedScriptsRestoreTheOuterOne)
{
    DialogScript outer;
    outer.answer(vbOK);
    {
        DialogScript inner;
        inner.answer(vbCancel);
        EXPECT_EQ(MsgBox("inner", vbOKCancel), vbCancel);
    }
    // The inner script neither used the outer one's answer nor added its box to the outer record.
    EXPECT_EQ(MsgBox("outer", vbOKCancel), vbOK);
    EXPECT_EQ(outer.count(), 1);
    EXPECT_EQ(outer.last().prompt, "outer");
}

TEST(RealDialogs, MessageBoxButtonsDefaultsAndLineBreaks)
{
    RealDialogs real;
    SetAppTitle("Corvale");
    struct Case {
        int buttons;
        int key;
        int expected;
    } cases[] = {
        {vbYesNoCancel + vbQuestion, Qt::Key_Return, vbYes},
        {vbYesNoCancel + vbDefaultButton2, Qt::Key_Return, vbNo},
        {vbYesNoCancel, Qt::Key_Escape, vbCancel},
        {vbRetryCancel + vbExclamation, Qt::Key_Return, vbRetry},
        {vbOKOnly, Qt::Key_Escape, vbOK},
    };
    for (const Case& c : cases) {
        QString seenText, seenTitle;
        QStringList seenButtons;
        // Capturing locals by reference works because MsgBox() returns only after the dialog has
        // closed, while they still exist.
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // A failed ASSERT leaves only this lambda; whenModal() then closes the box, so
            // MsgBox() still returns.
            ASSERT_NE(box, nullptr);
            seenText = box->text();
            seenTitle = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                seenButtons << b->text();
            QTest::keyClick(box, Qt::Key(c.key));
        });
        EXPECT_EQ(MsgBox("one\rtwo\r\nthree & more", c.buttons), c.expected) << c.buttons;
        // Both a lone CR and a CR LF pair become one LF, and the ampersand stays in the text as it
        // is.
        EXPECT_EQ(seenText, "one\ntwo\nthree & more");
        EXPECT_EQ(seenTitle, "Corvale");
        if (c.buttons == vbYesNoCancel + vbQuestion) {
            // The order of the buttons depends on the platform's style, so they are compared
            // sorted.
            seenButtons.sort();
            EXPECT_EQ(seenButtons, (QStringList{"&No", "&Yes", "Cancel"}));
        }
    }
}

TEST(RealDialogs, InputBoxGivesTheTextOrEmptyOnCancel)
{
    RealDialogs real;
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), "New type");
        EXPECT_EQ(dlg->textValue(), "Jazz");
        dlg->setTextValue("Blues");
        dlg->accept();
    });
    EXPECT_EQ(InputBox("Name of the type:", "New type", "Jazz"), "Blues");

    // Escape cancels, and the default text "Jazz" must not come back as the answer.
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(InputBox("Name of the type:", "New type", "Jazz"), "");
}

// A real box is wide enough for its whole title, however short its text.
TEST(RealDialogs, MessageBoxIsWideEnoughForItsTitle)
{
    RealDialogs real;
    const char* titles[] = {"Unable to initialize Corvale Database.", "Error compacting database",
                            "Exporting titles to TAB-delimited file"};
    for (const char* title : titles) {
        SCOPED_TRACE(title);
        int width = 0;
        int needed = 0;
        whenModal([&](QWidget* modal) {
            // Measured while the box is still up; the click afterwards closes it and lets MsgBox()
            // return.
            width = modal->width();
            needed = QFontMetrics(modal->font()).horizontalAdvance(QString::fromLatin1(title));
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(MsgBox("Done.", vbOKOnly, title), vbOK);
        // Shows that the callback ran and measured the title; with 0 the width check below would
        // prove little.
        EXPECT_GT(needed, 0);
        // the title bar also holds the window's icon and buttons
        EXPECT_GE(width, needed + 3 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
    }
}

// A close of the whole program closes the real box that is open, gives its
// answer that starts nothing, and answers the boxes that follow unseen.
TEST(RealDialogs, ClosingAnswersCloseTheOpenBoxAndAnswerTheNextOnes)
{
    RealDialogs real;
    const struct {
        int buttons;
        int expected;
    } cases[] = {
        {vbYesNoCancel | vbQuestion, vbCancel},
        {vbYesNo, vbNo},
        {vbOKOnly | vbExclamation, vbOK},
        {vbRetryCancel, vbCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttons);
        SetClosingAnswers(false);
        whenModal([](QWidget*) { SetClosingAnswers(true); });
        EXPECT_EQ(MsgBox(QStringLiteral("Go on?"), c.buttons, QStringLiteral("Question")), c.expected);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Nothing is shown now: a box that showed would wait here.
        QWidget* shown = nullptr;
        QTimer::singleShot(200, [&] {
            shown = QApplication::activeModalWidget();
            if (shown)
                QMetaObject::invokeMethod(shown, "reject", Qt::QueuedConnection);
        });
        EXPECT_EQ(MsgBox(QStringLiteral("And now?"), c.buttons, QStringLiteral("Question")), c.expected);
        EXPECT_EQ(InputBox(QStringLiteral("Name?"), QStringLiteral("Input"), QStringLiteral("old")), QString());
        EXPECT_EQ(shown, nullptr);
    }
    SetClosingAnswers(false);
}
