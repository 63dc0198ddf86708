#include "kit/vsplitter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "platform/forms/form.h"
#include "platform/forms/frame.h"
#include "platform/forms/label.h"
#include "platform/forms/list_box.h"
#include "platform/forms/picture_box.h"
#include "platform/runtime/dialogs.h"
#include "platform/win/gdi.h"
#include "platform/win/window_api.h"
#include "support/form_teardown.h"

namespace {

// A window like the main one: a tree-like pane on the left, a list-like pane
// on the right, a thin frame between them as the bar, 600 x 400 pixels.
class frmSplitHost : public Form {
public:
    ListBox TV1{*this, "TV1"};
    PictureBox ListView1{*this, "ListView1"};
    Frame Frame1{*this, "Frame1"};
    Label Label1{*this, "Label1"};

    frmSplitHost()
    {
        SetScaleMode(vbPixels);
        Move(0, 0, 600 * 15, 400 * 15);
        TV1.Move(0, 0, 192, 300);
        Frame1.Move(192, 0, 4, 300);
        ListView1.Move(196, 0, 300, 300);
        Label1.SetCaption("a label");
    }
};

QRect Geometry(const Control& c)
{
    return c.widget()->geometry();
}

class SplitterTest : public ::testing::Test {
protected:
    static constexpr int kTop = 30;
    static constexpr int kBottomOffset = 20;
    static constexpr int kClientWidth = 600;
    static constexpr int kClientHeight = 400;

    void SetUp() override
    {
        Forms::SetLastFormUnloadedHandler([]() {});
        form = &Forms::Get<frmSplitHost>();
        form->Show();
        form->widget()->resize(kClientWidth, kClientHeight);  // the client area, whatever the frame
        settle();
        RECT rc;
        GetClientRect(form->hWnd(), &rc);
        ASSERT_EQ(rc.right, kClientWidth);
        ASSERT_EQ(rc.bottom, kClientHeight);
    }
    void TearDown() override
    {
        splitter.reset();
        harness::EndFormsTest();
    }
    static void settle() { harness::Settle(); }

    // The main window's set-up: live tracking, panes below a top margin and
    // above a bottom margin.
    void SetUpLikeMainWindow(bool track = true)
    {
        splitter = std::make_unique<cVSplitter>();
        ASSERT_TRUE(splitter->SetControls(*form, form->TV1, form->ListView1, form->Frame1));
        splitter->SetTrackSplit(track);
        splitter->SetTop(kTop);
        splitter->SetHeightOffset(kBottomOffset);
    }

    // Expect the bar at `left` and both panes beside it, filling the height.
    void ExpectLayout(int left, int adjust = 0)
    {
        ExpectPanes(left, adjust);
        EXPECT_EQ(splitter->Left(), left);
    }
    void ExpectPanes(int left, int adjust = 0)
    {
        const int h = kClientHeight - kBottomOffset - kTop;
        EXPECT_EQ(Geometry(form->TV1), QRect(0, kTop, left + adjust, h));
        EXPECT_EQ(Geometry(form->Frame1), QRect(left, kTop, 3, h));
        EXPECT_EQ(Geometry(form->ListView1), QRect(left + 3 - adjust, kTop, kClientWidth - (left + 3) + adjust, h));
    }

    QWidget* bar() { return form->Frame1.widget(); }
    void press(int x) { QTest::mousePress(bar(), Qt::LeftButton, {}, QPoint(x, 10)); }
    void moveTo(int x) { QTest::mouseMove(bar(), QPoint(x, 10)); }
    void release(int x) { QTest::mouseRelease(bar(), Qt::LeftButton, {}, QPoint(x, 10)); }
    void escape() { QTest::keyClick(form->widget(), Qt::Key_Escape); }

    // The part of the screen image under the panes' area.
    QImage screenArea()
    {
        const QPoint origin = form->widget()->mapToGlobal(QPoint(0, kTop));
        return ScreenImage().copy(origin.x(), origin.y(), kClientWidth, kClientHeight - kTop - kBottomOffset);
    }
    // Columns of the panes' area that differ between two screen images.
    static QList<int> ChangedColumns(const QImage& before, const QImage& after)
    {
        QList<int> columns;
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, 5) != after.pixel(x, 5))
                columns << x;
        return columns;
    }

    frmSplitHost* form = nullptr;
    std::unique_ptr<cVSplitter> splitter;
};

TEST_F(SplitterTest, SetUpTakesTheDesignPositionAndDefaultMetrics)
{
    SetUpLikeMainWindow();
    ExpectLayout(192);
    EXPECT_EQ(splitter->Width(), 3);   // frame width less border width
    EXPECT_EQ(splitter->Top(), kTop);
    EXPECT_EQ(splitter->HeightOffset(), kBottomOffset);
    EXPECT_TRUE(splitter->TrackSplit());
    EXPECT_FALSE(splitter->Splitting());
    EXPECT_EQ(form->Frame1.BackColor(), 0x8000000Au);
    EXPECT_EQ(form->Frame1.MousePointer(), vbSizeWE);
}

TEST_F(SplitterTest, APaneWithClientEdgeAndBorderReachesUnderTheBar)
{
    const HWND tree = form->TV1.hWnd();
    SetWindowLong(tree, GWL_STYLE, GetWindowLong(tree, GWL_STYLE) | WS_BORDER);
    SetWindowLong(tree, GWL_EXSTYLE, GetWindowLong(tree, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    SetUpLikeMainWindow();
    ExpectLayout(192, 1);
}

TEST_F(SplitterTest, APaneWithoutWindowIsRefusedWithAMessage)
{
    DialogScript script;
    script.answer(vbOK);
    cVSplitter s;
    EXPECT_FALSE(s.SetControls(*form, form->TV1, form->Label1, form->Frame1));
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().prompt, "a label must be a window (have a window handle).");
    EXPECT_EQ(script.last().icon, 0);
    // nothing was taken over: the bar keeps its look and its events go nowhere
    EXPECT_EQ(form->Frame1.MousePointer(), vbDefault);
    EXPECT_FALSE(form->Frame1.MouseDown);
}

TEST_F(SplitterTest, InvalidPropertyValuesChangeNothing)
{
    SetUpLikeMainWindow();
    splitter->SetWidth(0);
    splitter->SetLeft(-1);
    splitter->SetTop(-5);
    splitter->SetHeightOffset(-5);
    ExpectLayout(192);
    EXPECT_EQ(splitter->Top(), kTop);
    EXPECT_EQ(splitter->HeightOffset(), kBottomOffset);

    splitter->SetLeft(250);
    ExpectLayout(250);
}

TEST_F(SplitterTest, LiveDragMovesThePanesWithThePointer)
{
    SetUpLikeMainWindow();
    press(1);                 // 15 twips into the bar: position 193
    EXPECT_TRUE(splitter->Splitting());
    moveTo(-90);              // 90 pixels to the left of the bar's left edge
    ExpectLayout(102);
    moveTo(-40);              // relative to the bar's new place
    ExpectLayout(62);
    moveTo(300);
    ExpectLayout(362);
}

// The bar can get no nearer to either edge than the margin (50 pixels for the
// layer's metrics: (112 - (2 * 4 + 3)) / 2).
TEST_F(SplitterTest, DragIsHeldAtTheMarginOnBothSides)
{
    SetUpLikeMainWindow();
    struct Case {
        int pointer;
        int expected;
    } cases[] = {
        {-300, 50},                              // far left
        {-142, 50},                              // exactly onto the margin
        {400, kClientWidth - (3 + 50)},          // far right, pointer outside the window
        {-150, 50},
    };
    press(0);
    for (const Case& c : cases) {
        moveTo(c.pointer + (192 - Geometry(form->Frame1).x()));  // pointer relative to the design place
        EXPECT_EQ(splitter->Left(), c.expected) << c.pointer;
    }
    release(0);
    EXPECT_FALSE(splitter->Splitting());
}

TEST_F(SplitterTest, ReleaseEndsTheDragAtTheReleasePoint)
{
    SetUpLikeMainWindow();
    press(0);
    moveTo(40);
    release(60);  // relative to the bar, which followed to 232
    ExpectLayout(292);
    EXPECT_FALSE(splitter->Splitting());
    EXPECT_EQ(GetCapture(), 0);
    // moves after the release no longer drag
    moveTo(10);
    ExpectLayout(292);
}

TEST_F(SplitterTest, EscDuringALiveDragPutsTheBarBackAtThePressPosition)
{
    SetUpLikeMainWindow();
    press(2);  // position 194
    moveTo(100);
    ASSERT_NE(splitter->Left(), 194);
    escape();
    EXPECT_FALSE(splitter->Splitting());
    ExpectLayout(194);
    EXPECT_EQ(GetCapture(), 0);
    // the release that follows changes nothing any more
    release(150);
    ExpectLayout(194);
}

TEST_F(SplitterTest, EscWithoutADragReachesTheWindow)
{
    SetUpLikeMainWindow();
    int seen = 0;
    form->KeyPressListeners.Add([&](int& key) { seen = key; });
    escape();
    EXPECT_EQ(seen, 27);
}

TEST_F(SplitterTest, InvertedBarIsDrawnWhileDraggingAndThePanesMoveOnRelease)
{
    SetUpLikeMainWindow(false);
    const QImage before = screenArea();
    press(0);
    EXPECT_EQ(ChangedColumns(before, screenArea()), (QList<int>{192, 193, 194}));
    moveTo(-40);
    EXPECT_EQ(ChangedColumns(before, screenArea()), (QList<int>{152, 153, 154}));
    ExpectPanes(192);  // the panes wait for the release
    release(-40);
    EXPECT_TRUE(ChangedColumns(before, screenArea()).isEmpty());
    ExpectLayout(152);
}

TEST_F(SplitterTest, CancelOfAnInvertedBarDragRemovesTheDrawingAndKeepsThePressPosition)
{
    SetUpLikeMainWindow(false);
    const QImage before = screenArea();
    press(1);      // position 193
    moveTo(-60);
    moveTo(-70);
    splitter->CancelSplit();
    EXPECT_FALSE(splitter->Splitting());
    EXPECT_TRUE(ChangedColumns(before, screenArea()).isEmpty());
    ExpectPanes(192);  // the panes never moved
    EXPECT_EQ(splitter->Left(), 193);

    // a later resize lays the panes out at the press position
    form->widget()->resize(640, 400);
    settle();
    const int h = kClientHeight - kBottomOffset - kTop;
    EXPECT_EQ(Geometry(form->Frame1), QRect(193, kTop, 3, h));
    EXPECT_EQ(Geometry(form->ListView1), QRect(196, kTop, 640 - 196, h));
}

TEST_F(SplitterTest, RightButtonDoesNotDrag)
{
    SetUpLikeMainWindow();
    QTest::mousePress(bar(), Qt::RightButton, {}, QPoint(0, 10));
    EXPECT_FALSE(splitter->Splitting());
    QTest::mouseRelease(bar(), Qt::RightButton, {}, QPoint(0, 10));
}

TEST_F(SplitterTest, ResizeLaysOutAgainUnlessMinimized)
{
    SetUpLikeMainWindow();
    splitter->SetLeft(250);
    form->widget()->resize(700, 500);
    settle();
    const int h = 500 - kBottomOffset - kTop;
    EXPECT_EQ(Geometry(form->ListView1), QRect(253, kTop, 700 - 253, h));
    EXPECT_EQ(Geometry(form->TV1), QRect(0, kTop, 250, h));

    // a resize message while minimized leaves the panes alone
    form->SetWindowState(vbMinimized);
    settle();
    if (form->WindowState() != vbMinimized)
        GTEST_SKIP() << "the window system keeps the window from minimizing";
    form->widget()->resize(300, 200);
    SendMessage(form->hWnd(), WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(Geometry(form->ListView1), QRect(253, kTop, 700 - 253, h));
    form->SetWindowState(vbNormal);
    form->widget()->resize(600, 400);
    settle();
    SendMessage(form->hWnd(), WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_EQ(Geometry(form->ListView1), QRect(253, kTop, 600 - 253, 400 - kBottomOffset - kTop));
}

TEST_F(SplitterTest, AWindowShorterThanTheMarginsLeavesThePanesAlone)
{
    SetUpLikeMainWindow();
    const QRect tree = Geometry(form->TV1);
    const QRect list = Geometry(form->ListView1);
    splitter->SetTop(kClientHeight - kBottomOffset + 1);
    EXPECT_EQ(Geometry(form->TV1), tree);
    EXPECT_EQ(Geometry(form->ListView1), list);
}

// A window narrowed below the bar position: the right pane cannot take a
// negative width, the placement stops there and the next layout that fits
// puts everything in place again.
TEST_F(SplitterTest, ANarrowedWindowStopsThePlacementAtThePaneThatCannotMove)
{
    SetUpLikeMainWindow();
    splitter->SetLeft(400);
    const QRect barBefore = Geometry(form->Frame1);
    form->widget()->resize(300, 400);
    settle();
    EXPECT_EQ(Geometry(form->Frame1), barBefore);
    form->widget()->resize(600, 400);
    settle();
    ExpectLayout(400);
}

TEST_F(SplitterTest, EndingDuringADragLetsGoOfThePointer)
{
    SetUpLikeMainWindow(false);
    press(0);
    ASSERT_TRUE(splitter->Splitting());
    splitter.reset();
    EXPECT_EQ(GetCapture(), 0);
    // the bar no longer drags anything
    const QRect tree = Geometry(form->TV1);
    press(0);
    moveTo(-60);
    release(-60);
    EXPECT_EQ(Geometry(form->TV1), tree);
}

} // namespace
