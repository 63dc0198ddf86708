#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// MsgBox button sets, icons and default buttons, and its results, with the
// values the program's code states.
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;
constexpr int vbApplicationModal = 0;
constexpr int vbSystemModal = 4096;

constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// Shows a message box and returns the button pressed. A box without a title
// shows AppTitle(); CR LF, a lone CR and a lone LF each break the line.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = {});

// Shows an input box and returns the text typed; Cancel gives "".
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});

// The parts of a MsgBox buttons argument.
int MsgBoxButtonSet(int buttons);   // vbOKOnly .. vbRetryCancel
int MsgBoxIcon(int buttons);        // 0, vbCritical .. vbInformation
int MsgBoxDefaultButton(int buttons); // 1, 2 or 3
// The answer that stops rather than goes on: Cancel where the box has one,
// else OK, No or Abort.
int MsgBoxCancelResult(int buttons);

// One box as it was asked for.
struct DialogRecord {
    enum class Kind { MsgBox, InputBox };
    Kind kind = Kind::MsgBox;
    QString prompt;       // as passed
    QString title;        // as shown (AppTitle() when none was passed)
    int buttons = 0;      // the whole MsgBox buttons argument
    int buttonSet = 0;
    int icon = 0;
    QString defaultText;  // InputBox only
};

// Who answers the boxes. The default shows real Qt dialogs; tests install a
// DialogScript.
class DialogHandler {
public:
    virtual ~DialogHandler() = default;
    virtual int msgBox(const DialogRecord& box) = 0;
    // std::nullopt is Cancel.
    virtual std::optional<QString> inputBox(const DialogRecord& box) = 0;
    // Closes the boxes this handler has open now, without an answer.
    virtual void closeOpenBoxes() {}
};

// Installs a handler (nullptr restores the real dialogs); returns the one it replaces.
DialogHandler* SetDialogHandler(DialogHandler* handler);

// While the program is being closed by the system, every box open then or
// opened later is answered at once with MsgBoxCancelResult (an input box
// with Cancel), the answer that starts nothing. Switching it on closes the
// open boxes; switching it off lets boxes ask again.
void SetClosingAnswers(bool on);
bool ClosingAnswers();

// A handler that shows nothing: every box is reported through the failure
// reporter and gets the cancel-like answer. Test programs install it so that
// a box no script expects can never wait for a user.
DialogHandler* UnscriptedDialogs();

// A scripted answerer for tests: answers boxes in order from its queue and
// records every box. Installs itself on construction and puts the previous
// handler back on destruction. A box it has no answer for (or of the other
// kind than the next answer) is recorded as unexpected, reported through the
// failure reporter, and gets the cancel-like answer so nothing blocks.
class DialogScript : public DialogHandler {
public:
    DialogScript();
    ~DialogScript() override;
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    DialogScript& answer(int msgBoxResult);          // next MsgBox gets this
    DialogScript& answerText(const QString& text);   // next InputBox gets this
    DialogScript& cancelInput();                     // next InputBox is cancelled

    const QList<DialogRecord>& boxes() const { return boxes_; }
    const DialogRecord& last() const { return boxes_.last(); }
    int count() const { return int(boxes_.size()); }
    QStringList unexpected() const { return unexpected_; }
    int pending() const { return int(queue_.size()); }

    int msgBox(const DialogRecord& box) override;
    std::optional<QString> inputBox(const DialogRecord& box) override;

private:
    struct Answer {
        DialogRecord::Kind kind;
        int result = 0;
        std::optional<QString> text;
    };
    void fail(const QString& message);

    QList<Answer> queue_;
    QList<DialogRecord> boxes_;
    QStringList unexpected_;
    DialogHandler* previous_ = nullptr;
};

// Where DialogScript reports an unexpected box (the test support routes it to
// the test framework). Returns the previous reporter.
using DialogFailureReporter = std::function<void(const QString& message)>;
DialogFailureReporter SetDialogFailureReporter(DialogFailureReporter reporter);
