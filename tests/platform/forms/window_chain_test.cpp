/*
 * Sends real Qt key and mouse events to a form and its children and checks who hears of them, in
 * which order and in which units. The form and its controls write what they receive into one
 * shared log, which the tests compare as a whole, so an extra event fails as surely as a missing
 * one. Other tests cover the conversion between twips and pixels, at 15 twips to the pixel, and
 * the mouse pointer.
 */
#include "forms_fixture.h"

#include <QTest>

#include <vector>

#include "platform/forms/frame.h"
#include "platform/forms/label.h"
#include "platform/forms/text_box.h"

namespace {

class frmChain : public Form {
public:
    Frame Frame1{*this, "Frame1"};
    Label lblStatus{*this, "lblStatus"};
    TextBox Text1{*this, "Text1"};
    std::vector<QString> log;

    frmChain()
    {
        // These are twips: the frame covers pixels 10 to 109 both ways, the label starts at pixel
        // 200, 0 and the text box at 200, 40. The tests pick their click points by this layout.
        Frame1.Move(150, 150, 1500, 1500);
        lblStatus.Move(3000, 0, 1500, 300);
        Text1.Move(3000, 600, 1500, 300);
        Frame1.MouseDown = [this](int b, int s, float x, float y) {
            log.push_back(QStringLiteral("Frame1 down %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y));
        };
        lblStatus.Click = [this]() { log.push_back("lblStatus click"); };
    }

protected:
    void Form_KeyDown(int& keyCode, int) override { log.push_back(QStringLiteral("Form_KeyDown %1").arg(keyCode)); }
    void Form_MouseDown(int b, int s, float x, float y) override
    {
        log.push_back(QStringLiteral("Form down %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y));
    }
    void Form_Click() override { log.push_back("Form click"); }
};

class WindowChainTest : public FormsTest {
protected:
    // Gives a shown form at a known place with the focus on itself. The log is cleared last, after
    // settle(), so that events from showing and focusing don't count in a test.
    frmChain& form()
    {
        frmChain& f = Forms::Get<frmChain>();
        f.Move(0, 0, 9000, 6000);
        f.Show();
        f.widget()->setFocus();
        settle();
        f.log.clear();
        return f;
    }
};

TEST_F(WindowChainTest, ASubclassSeesTheFormsInputAndMaySwallowIt)
{
    frmChain& f = form();
    std::vector<UINT> seen;
    // Declared ahead of the call because the lambda captures it by reference; it gets its value
    // when SetWindowProc returns the procedure that was replaced.
    WNDPROC previous;
    previous = SetWindowProc(f.hWnd(), [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        // Messages are noted before the swallowing below, so F2 shows up in seen but not in the
        // form's log.
        if (msg == WM_KEYDOWN || msg == WM_LBUTTONDOWN || msg == WM_RBUTTONUP)
            seen.push_back(msg);
        if (msg == WM_KEYDOWN && w == WPARAM(vbKeyF2))
            return 0;  // swallowed: the form never hears of it
        return CallWindowProc(previous, h, msg, w, l);
    });
    QTest::keyClick(f.widget(), Qt::Key_F3);
    QTest::keyClick(f.widget(), Qt::Key_F2);
    // Pixel 300, 20 is just outside the label, whose last pixel is 299, 19, so the click lands on
    // the form itself. In twips it is 4500, 300.
    QTest::mouseClick(f.widget(), Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 20));
    QTest::mouseClick(f.widget(), Qt::RightButton, {}, QPoint(300, 20));
    EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONUP}));
    // F3 is key code 114, and F2 is missing because it was swallowed. Shift shows as 1 in the
    // second number. The right button gives a down event but no click.
    EXPECT_EQ(f.log, (std::vector<QString>{"Form_KeyDown 114", "Form down 1 1 4500 300", "Form click",
                                           "Form down 2 0 4500 300"}));
    // The procedure refers to local variables of this test, so it has to be taken out before they
    // go out of scope.
    SetWindowProc(f.hWnd(), previous);
    f.log.clear();
    QTest::keyClick(f.widget(), Qt::Key_F2);
    EXPECT_EQ(f.log, (std::vector<QString>{"Form_KeyDown 113"})) << "removing the subclass restores the chain";
}

TEST_F(WindowChainTest, ChildInputStaysWithTheChildAndUsesItsContainersUnits)
{
    frmChain& f = form();
    f.SetScaleMode(vbPixels);
    // Pixel 4, 6 of the frame is 60, 90 in twips, although the form's scale is pixels by now.
    QTest::mouseClick(f.Frame1.widget(), Qt::LeftButton, {}, QPoint(4, 6));
    QTest::mouseClick(f.lblStatus.widget(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(f.log, (std::vector<QString>{"Frame1 down 1 0 60 90", "lblStatus click"}))
        << "frames report twips whatever the form's scale; the form hears nothing";
    EXPECT_EQ(f.lblStatus.hWnd(), 0) << "labels have no window";
    EXPECT_NE(f.Frame1.hWnd(), 0);
    f.log.clear();
    f.Text1.SetFocus();
    QTest::keyClick(f.Text1.widget(), Qt::Key_F3);
    EXPECT_TRUE(f.log.empty()) << "a child's key does not reach the form without KeyPreview";
}

TEST_F(WindowChainTest, ScaleModePixelsChangesChildUnitsNotTheFormsOwn)
{
    frmChain& f = form();
    f.Move(-1500, -300, 9000, 6000);
    EXPECT_EQ(f.Left(), -1500);
    EXPECT_EQ(f.Top(), -300) << "negative positions are allowed";
    EXPECT_EQ(f.Width(), 9000);
    EXPECT_EQ(f.Frame1.Left(), 150);
    f.SetScaleMode(vbPixels);
    // 150 twips / 15 = 10 pixels, and 1500 / 15 = 100. The frame hasn't moved; the unit it is
    // reported in has changed.
    EXPECT_EQ(f.Frame1.Left(), 10);
    EXPECT_EQ(f.Frame1.Width(), 100);
    EXPECT_EQ(f.Width(), 9000) << "the form's own size stays in twips";
    EXPECT_EQ(f.ScaleWidth(), f.widget()->width());
    // With the form in pixels the same numbers reach the widget unconverted.
    f.Frame1.Move(20, 30, 40, 50);
    EXPECT_EQ(f.Frame1.widget()->geometry(), QRect(20, 30, 40, 50));
    f.SetScaleMode(vbTwips);
    EXPECT_EQ(f.ScaleWidth(), f.widget()->width() * 15);
    f.Frame1.Move(22.5f, 37.5f);  // 1.5 and 2.5 pixels: halves go to the even pixel
    EXPECT_EQ(f.Frame1.widget()->pos(), QPoint(2, 2));
}

TEST_F(WindowChainTest, MousePointerIsAStoredValue)
{
    frmChain& f = form();
    EXPECT_EQ(f.MousePointer(), vbDefault);
    struct Case {
        int pointer;
        Qt::CursorShape shape;
    };
    // vbArrow and vbDefault both show the arrow cursor, so the value read back is what tells them
    // apart. For the frame just the stored value is checked.
    for (const Case& c : {Case{vbArrow, Qt::ArrowCursor}, Case{vbHourglass, Qt::WaitCursor},
                          Case{vbSizeWE, Qt::SizeHorCursor}}) {
        f.SetMousePointer(c.pointer);
        EXPECT_EQ(f.MousePointer(), c.pointer);
        EXPECT_EQ(f.widget()->cursor().shape(), c.shape);
        f.Frame1.SetMousePointer(c.pointer);
        EXPECT_EQ(f.Frame1.MousePointer(), c.pointer);
    }
    f.SetMousePointer(vbDefault);
    EXPECT_EQ(f.MousePointer(), vbDefault);
    EXPECT_EQ(f.widget()->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
