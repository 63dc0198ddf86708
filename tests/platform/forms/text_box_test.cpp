/*
 * Types, pastes and sets text in a single-line and a multi-line text box and checks what the boxes
 * report. Keys go to the Qt widget below, while text, caret and selection are read and set through
 * TextBox, so both sides must agree. The positions used here are offsets into the text as Text()
 * returns it, where a line break takes two places.
 */
#include "forms_fixture.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "platform/forms/text_box.h"

namespace {

class frmText : public Form {
public:
    TextBox txtLine{*this, "txtLine"};
    TextBox txtTracks{*this, "txtTracks", -1, true, 2};
};

class TextBoxTest : public FormsTest {
protected:
    frmText& form()
    {
        frmText& f = Forms::Get<frmText>();
        f.Show();
        return f;
    }
};

TEST_F(TextBoxTest, MaxLengthLimitsTypingButNotCode)
{
    frmText& f = form();
    // The two boxes sit on different Qt widgets, so the same steps run on both.
    for (TextBox* box : {&f.txtLine, &f.txtTracks}) {
        box->SetMaxLength(5);
        box->SetText("1234567890");
        EXPECT_EQ(box->Text(), "1234567890") << "a longer text set in code is kept";
        box->SetFocus();
        // The caret goes behind the tenth character, with the text already twice as long as the
        // limit.
        box->SetSelStart(10);
        QTest::keyClicks(box->widget(), "x");
        EXPECT_EQ(box->Text(), "1234567890") << "no typing past the limit";

        box->SetText("abc");
        box->SetSelStart(3);
        QTest::keyClicks(box->widget(), "defgh");
        EXPECT_EQ(box->Text(), "abcde");
        // Selecting "ab" in the full "abcde" leaves three characters that count, so "Z" fits and
        // the result is "Zcde".
        box->SetSelStart(0);
        box->SetSelLength(2);
        QTest::keyClicks(box->widget(), "Z");
        EXPECT_EQ(box->Text(), "Zcde") << "typing over a selection frees its room";
        QTest::keyClick(box->widget(), Qt::Key_Backspace);
        EXPECT_EQ(box->Text(), "cde");

        QApplication::clipboard()->setText("123456");
        // "cde" leaves room for two of the six characters on the clipboard, so "12" goes in and
        // the rest is dropped.
        box->SetSelStart(3);
        QTest::keyClick(box->widget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->Text(), "cde12") << "a paste keeps what fits";
        // A limit of 0 means no limit: the text grows to nine characters.
        box->SetMaxLength(0);
        QTest::keyClicks(box->widget(), "more");
        EXPECT_EQ(box->Text(), "cde12more");
    }
}

TEST_F(TextBoxTest, MultiLineTextUsesCrLf)
{
    frmText& f = form();
    // CR LF, a lone CR and a lone LF each count as one break, so three breaks make four lines, and
    // Text() gives all of them back as CR LF.
    f.txtTracks.SetText("One\r\nTwo\rThree\nFour");
    EXPECT_EQ(f.txtTracks.Text(), "One\r\nTwo\r\nThree\r\nFour");
    EXPECT_EQ(static_cast<QPlainTextEdit*>(f.txtTracks.widget())->blockCount(), 4);

    f.txtTracks.SetText("");
    f.txtTracks.SetFocus();
    QTest::keyClicks(f.txtTracks.widget(), "a");
    QTest::keyClick(f.txtTracks.widget(), Qt::Key_Return);
    QTest::keyClicks(f.txtTracks.widget(), "b");
    EXPECT_EQ(f.txtTracks.Text(), "a\r\nb");
    EXPECT_EQ(f.txtTracks.SelStart(), 4) << "positions count CR LF as two";

    // Offset 3 lies just behind the break: "a" is 0, CR is 1, LF is 2.
    f.txtTracks.SetSelStart(3);
    f.txtTracks.SetSelLength(1);
    EXPECT_EQ(f.txtTracks.SelText(), "b");
    // "a", CR, LF and "b" fill the limit of 4. If the break counted as one character, the length
    // would be 3 and Return would still get in.
    f.txtTracks.SetMaxLength(4);
    f.txtTracks.SetSelStart(4);
    QTest::keyClick(f.txtTracks.widget(), Qt::Key_Return);
    EXPECT_EQ(f.txtTracks.Text(), "a\r\nb") << "a line break needs room for two characters";
}

TEST_F(TextBoxTest, ChangeOnEveryRealChange)
{
    frmText& f = form();
    int changes = 0;
    f.txtLine.Change = [&]() { ++changes; };
    f.txtTracks.Change = [&]() { ++changes; };
    f.txtLine.SetText("a");
    // Setting the text a box already holds raises no Change, so four calls give two changes.
    f.txtLine.SetText("a");
    f.txtTracks.SetText("x\r\ny");
    f.txtTracks.SetText("x\r\ny");
    EXPECT_EQ(changes, 2);
    f.txtLine.SetFocus();
    // Typed text raises Change once per character: 2 + 2 = 4.
    QTest::keyClicks(f.txtLine.widget(), "bc");
    EXPECT_EQ(changes, 4);
}

} // namespace
