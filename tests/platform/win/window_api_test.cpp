/*
 * Exercises the Win32-style window calls on real Qt widgets and compares their answers with what
 * Qt reports. The Windows fixture registers two top-level widgets and a child for each test, so
 * handles and widgets can be checked against each other. Where a change goes through the event
 * queue, events are processed before the result is read. Besides placement and show states, the
 * tests cover parents, mouse capture, held painting, system metrics and the window menu.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <vector>

#include "platform/win/window_api.h"

namespace {

struct Windows : ::testing::Test {
    void SetUp() override
    {
        other.setWindowTitle("other");
        hOther = RegisterWindow(&other);
        top.setWindowTitle("splash");
        hTop = RegisterWindow(&top);
        // Owned by top and deleted with it, so the fixture keeps a plain pointer.
        child = new QWidget(&top);
        hChild = RegisterWindow(child);
    }
    QWidget other, top;
    QWidget* child = nullptr;
    HWND hOther = 0, hTop = 0, hChild = 0;
};

TEST_F(Windows, TopmostShownWithoutActivation)
{
    other.show();
    // Activated first, so the later check can tell whether showing top has taken the activation
    // away.
    other.activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(SetWindowPos(hTop, HWND_TOPMOST, 40, 30, 200, 100, SWP_SHOWWINDOW | SWP_NOACTIVATE));
    QApplication::processEvents();
    EXPECT_TRUE(top.isVisible());
    EXPECT_TRUE(IsTopmost(hTop));
    EXPECT_EQ(top.frameGeometry().topLeft(), QPoint(40, 30));
    EXPECT_EQ(top.frameGeometry().size(), QSize(200, 100));
    EXPECT_EQ(QApplication::activeWindow(), &other) << "the active window stays active";

    // The zero size and the zero in the stacking argument are ignored because of SWP_NOSIZE and
    // SWP_NOZORDER. Just the position may change.
    SetWindowPos(hTop, 0, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(top.pos(), QPoint(5, 6));
    EXPECT_EQ(top.frameGeometry().size(), QSize(200, 100)) << "NOSIZE keeps the size";
    EXPECT_TRUE(IsTopmost(hTop)) << "NOZORDER keeps the stacking";
    EXPECT_FALSE(SetWindowPos(0x7fff0000, 0, 0, 0, 0, 0, 0)) << "no such window";
}

TEST_F(Windows, ShowWindowCommands)
{
    struct Case {
        int command;
        bool visible, minimized, maximized;
    };
    // The rows build on each other, as all of them act on the same window. Each SW_RESTORE undoes
    // the row before it, and SW_SHOWNA starts from the hidden window.
    const Case cases[] = {
        {SW_SHOWMINIMIZED, true, true, false},
        {SW_RESTORE, true, false, false},
        {SW_SHOWMAXIMIZED, true, false, true},
        {SW_RESTORE, true, false, false},
        {SW_HIDE, false, false, false},
        {SW_SHOWNA, true, false, false},
    };
    for (const Case& c : cases) {
        ShowWindow(hTop, c.command);
        QApplication::processEvents();
        EXPECT_EQ(bool(IsWindowVisible(hTop)), c.visible) << c.command;
        EXPECT_EQ(bool(IsIconic(hTop)), c.minimized) << c.command;
        EXPECT_EQ(bool(IsZoomed(hTop)), c.maximized) << c.command;
    }
    // The return value is the visibility before the call. The table left the window visible, so
    // hiding answers true and the following show answers false.
    EXPECT_TRUE(ShowWindow(hTop, SW_HIDE)) << "answers that it was visible";
    EXPECT_FALSE(ShowWindow(hTop, SW_SHOW));
}

TEST_F(Windows, ClientGeometryAndParents)
{
    top.setGeometry(100, 50, 300, 200);
    child->setGeometry(10, 20, 30, 40);
    top.show();
    RECT r;
    ASSERT_TRUE(GetClientRect(hChild, &r));
    EXPECT_EQ(ToQRect(r), QRect(0, 0, 30, 40));
    POINT p{1, 2};
    ASSERT_TRUE(ClientToScreen(hChild, &p));
    // With top at (100, 50) and the child at (10, 20), the point (1, 2) would come to (111, 72).
    // Asking Qt keeps the check right if the window system places the window elsewhere.
    const QPoint expected = child->mapToGlobal(QPoint(1, 2));
    EXPECT_EQ(p.x, expected.x());
    EXPECT_EQ(p.y, expected.y());
    ASSERT_TRUE(ScreenToClient(hChild, &p));
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(GetParent(hChild), hTop);
    EXPECT_EQ(GetParent(hTop), 0);
    EXPECT_TRUE(MoveWindow(hChild, 5, 6, 70, 80, TRUE));
    EXPECT_EQ(child->geometry(), QRect(5, 6, 70, 80));
    EXPECT_FALSE(MoveWindow(hChild, 0, 0, -1, 10, TRUE)) << "a negative size moves nothing";
    EXPECT_EQ(child->geometry(), QRect(5, 6, 70, 80));
}

TEST_F(Windows, CapturedWindowGetsMovesOutsideItself)
{
    top.setGeometry(0, 0, 300, 200);
    child->setGeometry(100, 100, 50, 50);
    top.show();
    std::vector<QPoint> moves;
    std::vector<UINT> changes;
    // Declared ahead of its assignment because the lambda refers to it, and its value is what
    // SetWindowProc returns.
    WNDPROC previous;
    previous = SetWindowProc(hChild, [&](HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_MOUSEMOVE)
            moves.push_back(QPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)));
        if (m == WM_CAPTURECHANGED)
            changes.push_back(m);
        return CallWindowProc(previous, h, m, w, l);
    });
    EXPECT_EQ(SetCapture(hChild), 0);
    EXPECT_EQ(GetCapture(), hChild);
    // the pointer moves over the parent, left of and above the captured child
    QMouseEvent move(QEvent::MouseMove, QPointF(-20, -5), child->mapToGlobal(QPointF(-20, -5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(child, &move);
    ASSERT_FALSE(moves.empty());
    // Both values are negative, so they must be packed and unpacked as signed 16-bit halves. Read
    // as unsigned, -20 would come out as 65516.
    EXPECT_EQ(moves.back(), QPoint(-20, -5));
    // Taking the capture returns the window that had it before, just as the first call returned 0.
    EXPECT_EQ(SetCapture(hTop), hChild);
    EXPECT_EQ(changes.size(), 1u) << "the window losing the capture is told";
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), 0);
    // The procedure refers to locals of this test. It must be removed before they go, since the
    // fixture's windows live longer and may still receive messages.
    SetWindowProc(hChild, previous);
}

TEST_F(Windows, ValidateHoldsPaintingUntilInvalidate)
{
    top.show();
    // A null rectangle means the whole window.
    ValidateRect(hTop, nullptr);
    EXPECT_FALSE(top.updatesEnabled());
    InvalidateRect(hTop, nullptr, FALSE);
    EXPECT_TRUE(top.updatesEnabled());
    EXPECT_TRUE(UpdateWindow(hTop));
}

TEST(SystemMetrics, ClassicValues)
{
    struct Case {
        int index, value;
    };
    // The last case is an index the function does not know, which answers 0.
    for (const Case& c : {Case{SM_CXBORDER, 1}, Case{SM_CXFRAME, 4}, Case{SM_CXMINTRACK, 112}, Case{SM_CYMENU, 19},
                          Case{SM_CXMENUCHECK, 13}, Case{-99, 0}})
        EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
    // Screen and work area differ between machines, so they are checked just for being positive.
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    RECT area;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_GT(area.right - area.left, 0);
}

TEST_F(Windows, RemovingCloseFromTheWindowMenu)
{
    top.show();
    EXPECT_TRUE(WindowCloseAllowed(hTop));
    // FALSE asks for the window's menu, while TRUE, further down, resets it.
    const HMENU menu = GetSystemMenu(hTop, FALSE);
    ASSERT_NE(menu, 0);
    EXPECT_EQ(GetMenuItemCount(menu), 7);
    // Close is the last of the seven entries, at position 6, which is the position deleted below.
    EXPECT_EQ(GetMenuItemID(menu, 6), SC_CLOSE);
    EXPECT_EQ(GetSystemMenu(hTop, FALSE), menu) << "one window menu per window";
    ASSERT_TRUE(DeleteMenu(menu, 6, MF_BYPOSITION));
    EXPECT_FALSE(WindowCloseAllowed(hTop));
    // Whether closing is allowed follows the menu at once. The title bar's button is checked after
    // this call, which brings the window flags in line with the menu.
    DrawMenuBar(hTop);
    EXPECT_FALSE(top.windowFlags() & Qt::WindowCloseButtonHint);
    GetSystemMenu(hTop, TRUE);
    EXPECT_TRUE(WindowCloseAllowed(hTop)) << "revert brings the menu back";
}

} // namespace
