/*
 * Sends key events to the edit widget of a text box and checks what the handlers of the form and
 * the control receive. With preview on, a press visits the form's handler before the control's,
 * first for KeyDown and then, if the key makes a character, for KeyPress; the release ends in
 * KeyUp. Codes are passed by reference, so a handler can change one or set it to 0 to stop it. The
 * handlers append to frmKeys::log, which showForm empties once the focus has settled, so tests can
 * compare whole sequences.
 */
#include "forms_fixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <vector>

#include "platform/forms/command_button.h"
#include "platform/forms/control_array.h"
#include "platform/forms/text_box.h"

namespace {

class frmKeys : public Form {
public:
    TextBox Text1{*this, "Text1"};
    CommandButton cmdOK{*this, "cmdOK"};
    CommandButton cmdCancel{*this, "cmdCancel"};
    std::vector<QString> log;
    // At the default 0 the comparison can match just a code that is already 0, so nothing is
    // swallowed until a test sets this.
    int swallowFormKey = 0;      // Form_KeyDown sets this key code to 0
    int swallowFormAscii = 0;    // Form_KeyPress sets this character to 0

    frmKeys()
    {
        Text1.Move(0, 0, 3000, 300);
        cmdOK.Move(0, 600, 1200, 375);
        cmdCancel.Move(1500, 600, 1200, 375);
        // The control logs plain names and the form's overrides log names with Form_, so one log
        // shows who saw a key and in what order.
        Text1.KeyDown = [this](int& k, int s) { log.push_back(QStringLiteral("KeyDown %1 %2").arg(k).arg(s)); };
        Text1.KeyPress = [this](int& a) { log.push_back(QStringLiteral("KeyPress %1").arg(a)); };
        Text1.KeyUp = [this](int& k, int s) { log.push_back(QStringLiteral("KeyUp %1 %2").arg(k).arg(s)); };
        cmdOK.Click = [this]() { log.push_back("OK"); };
        cmdCancel.Click = [this]() { log.push_back("Cancel"); };
    }

protected:
    void Form_KeyDown(int& keyCode, int shift) override
    {
        // Logged before the code is cleared, so a swallowed key still leaves its Form_KeyDown
        // entry.
        log.push_back(QStringLiteral("Form_KeyDown %1 %2").arg(keyCode).arg(shift));
        if (keyCode == swallowFormKey)
            keyCode = 0;
    }
    void Form_KeyPress(int& keyAscii) override
    {
        log.push_back(QStringLiteral("Form_KeyPress %1").arg(keyAscii));
        if (keyAscii == swallowFormAscii)
            keyAscii = 0;
    }
};

class KeyEventsTest : public FormsTest {
protected:
    // Focus and queued work come before the clear, so entries caused by showing the form cannot
    // leak into a test. Preview is left off and neither button is made default or cancel; a test
    // that needs this sets it itself.
    frmKeys& showForm()
    {
        frmKeys& f = Forms::Get<frmKeys>();
        f.Show();
        f.Text1.SetFocus();
        settle();
        f.log.clear();
        return f;
    }
    static QWidget* editOf(frmKeys& f) { return f.Text1.widget(); }
};

TEST_F(KeyEventsTest, KeyCodesShiftMasksAndOrder)
{
    frmKeys& f = showForm();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::vector<QString> expected;
    };
    // The expected codes are Windows virtual-key numbers, not Qt's: Insert is 45 and F2 is 113.
    // The second number is a mask with 1 for Shift, 2 for Ctrl and 4 for Alt. Keys that make no
    // character have no KeyPress between down and up.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, {"KeyDown 65 0", "KeyPress 97", "KeyUp 65 0"}},
        {Qt::Key_A, Qt::ShiftModifier, {"KeyDown 65 1", "KeyPress 65", "KeyUp 65 1"}},
        {Qt::Key_Insert, Qt::ControlModifier, {"KeyDown 45 2", "KeyUp 45 2"}},
        {Qt::Key_Delete, Qt::NoModifier, {"KeyDown 46 0", "KeyUp 46 0"}},
        {Qt::Key_F2, Qt::NoModifier, {"KeyDown 113 0", "KeyUp 113 0"}},
        {Qt::Key_F3, Qt::AltModifier, {"KeyDown 114 4", "KeyUp 114 4"}},
        {Qt::Key_Return, Qt::NoModifier, {"KeyDown 13 0", "KeyPress 13", "KeyUp 13 0"}},
    };
    for (const Case& c : cases) {
        f.log.clear();
        // A hand-made QKeyEvent carries just the text it is given, so the character has to be
        // supplied: "A" or "a" depending on Shift, a carriage return for Return, and none for the
        // other keys.
        const QString text = c.key == Qt::Key_A ? (c.mods & Qt::ShiftModifier ? "A" : "a")
                           : c.key == Qt::Key_Return ? "\r" : QString();
        QKeyEvent press(QEvent::KeyPress, c.key, c.mods, text);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.mods, text);
        QApplication::sendEvent(editOf(f), &press);
        QApplication::sendEvent(editOf(f), &release);
        EXPECT_EQ(f.log, c.expected) << "key " << c.key;
    }
    // The first case types a, the second A. Delete arrives with the cursor at the end of the text
    // and removes nothing.
    EXPECT_EQ(f.Text1.Text(), "aA") << "the characters reached the field";
}

TEST_F(KeyEventsTest, AutoRepeatGivesRepeatedKeyDownAndOneKeyUp)
{
    frmKeys& f = showForm();
    QTest::keyPress(editOf(f), Qt::Key_Down);
    // A held key can reach Qt as pairs of release and press marked as auto-repeat, the final true.
    // The marked releases must be dropped: one real press and two pairs give three KeyDown, and
    // the real release gives the single KeyUp.
    for (int i = 0; i < 2; ++i) {
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(editOf(f), &up);
        QApplication::sendEvent(editOf(f), &down);
    }
    QTest::keyRelease(editOf(f), Qt::Key_Down);
    EXPECT_EQ(f.log, (std::vector<QString>{"KeyDown 40 0", "KeyDown 40 0", "KeyDown 40 0", "KeyUp 40 0"}));
}

TEST_F(KeyEventsTest, KeyPreviewSeesKeysFirstAndCanSwallowThem)
{
    frmKeys& f = showForm();
    f.SetKeyPreview(true);
    f.swallowFormAscii = 'x';
    QTest::keyClicks(editOf(f), "axb");
    EXPECT_EQ(f.Text1.Text(), "ab") << "a character set to 0 is not typed";
    // The letter a logs five entries: form and control KeyDown, form and control KeyPress, then
    // KeyUp. The first four prove the order.
    EXPECT_EQ(f.log[0], "Form_KeyDown 65 0");
    EXPECT_EQ(f.log[1], "KeyDown 65 0");
    EXPECT_EQ(f.log[2], "Form_KeyPress 97");
    EXPECT_EQ(f.log[3], "KeyPress 97");
    const auto swallowed = std::find(f.log.begin(), f.log.end(), QString("Form_KeyPress 120"));
    ASSERT_NE(swallowed, f.log.end());
    // Reading one entry further is in range, since the release of x and the events of b follow.
    EXPECT_NE(*(swallowed + 1), "KeyPress 120") << "the control never sees a swallowed character";

    f.log.clear();
    f.swallowFormKey = vbKeyF2;
    QTest::keyClick(editOf(f), Qt::Key_F2);
    // Clearing the code stops the press alone. The release is a separate event and still reaches
    // the control.
    EXPECT_EQ(f.log, (std::vector<QString>{"Form_KeyDown 113 0", "KeyUp 113 0"})) << "KeyDown swallowed by the form";

    f.SetKeyPreview(false);
    f.log.clear();
    QTest::keyClick(editOf(f), Qt::Key_B);
    // Both swallow settings are still in place, but with preview off the form's handlers are not
    // called.
    EXPECT_EQ(f.log, (std::vector<QString>{"KeyDown 66 0", "KeyPress 98", "KeyUp 66 0"})) << "no preview";
}

TEST_F(KeyEventsTest, ChangedKeyAsciiTypesTheNewCharacter)
{
    frmKeys& f = showForm();
    // Replaces the logging handler. For a the code 97 becomes 65, which is A; the digit 1 is 49,
    // outside the range, and passes unchanged.
    f.Text1.KeyPress = [](int& a) {
        if (a >= 'a' && a <= 'z')
            a -= 32;
    };
    QTest::keyClicks(editOf(f), "ab1");
    EXPECT_EQ(f.Text1.Text(), "AB1");
}

TEST_F(KeyEventsTest, EscPressesTheCancelButtonAndEnterTheDefaultOne)
{
    frmKeys& f = showForm();
    QTest::keyClick(editOf(f), Qt::Key_Escape);
    QTest::keyClick(editOf(f), Qt::Key_Return);
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), QString("Cancel")), 0) << "no cancel button yet";
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), QString("OK")), 0) << "no default button";

    f.cmdCancel.SetCancel(true);
    f.cmdOK.SetDefault(true);
    f.log.clear();
    QTest::keyClick(editOf(f), Qt::Key_Escape);
    // The cancel button takes the press, so Text1 logs no KeyDown 27. The focus has not moved, so
    // the release still arrives at Text1.
    EXPECT_EQ(f.log, (std::vector<QString>{"Cancel", "KeyUp 27 0"}));
    f.log.clear();
    QTest::keyClick(editOf(f), Qt::Key_Return);
    EXPECT_EQ(f.log, (std::vector<QString>{"OK", "KeyUp 13 0"}));

    f.cmdCancel.SetEnabled(false);
    f.log.clear();
    QTest::keyClick(editOf(f), Qt::Key_Escape);
    // Just the button's entry is counted, because an Escape that no button takes may be logged by
    // Text1.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), QString("Cancel")), 0) << "a disabled button is not pressed";
}

TEST_F(KeyEventsTest, ControlArrayEventsCarryTheIndex)
{
    struct frmArray : Form {
        ControlArray<TextBox> Text1{*this, "Text1", 3};
    };
    // This form lives on the stack and does not come from Forms::Get, so it is loaded by hand and
    // must be unloaded before it goes out of scope.
    frmArray f;
    Forms::Load(f);
    f.Show();
    std::vector<QString> seen;
    // On attaches one handler for the whole array and puts the element's index before the event's
    // own arguments.
    f.Text1.On(&TextBox::Change, [&](int index) { seen.push_back(QStringLiteral("Change %1").arg(index)); });
    f.Text1.On(&TextBox::KeyDown, [&](int index, int& keyCode, int) {
        seen.push_back(QStringLiteral("KeyDown %1 %2").arg(index).arg(keyCode));
    });
    f.Text1(2).SetText("x");
    f.Text1(1).SetFocus();
    QTest::keyClick(f.Text1(1).widget(), Qt::Key_F3);
    // An element added after On still raises the shared handlers, which is why "Change 5" is
    // expected below.
    TextBox& added = f.Text1.Load(5);
    added.SetText("y");
    EXPECT_EQ(seen, (std::vector<QString>{"Change 2", "KeyDown 1 114", "Change 5"}));
    EXPECT_EQ(f.Text1.LBound(), 0);
    EXPECT_EQ(f.Text1.UBound(), 5);
    // Indices may have gaps: 0 to 2 exist from the start and 5 was added, so 4 lies below UBound
    // and still throws.
    EXPECT_THROW(f.Text1(4), RtError);
    Forms::Unload(f);
}

} // namespace
