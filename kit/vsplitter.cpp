/*
 * Places two panes side by side on a form with a bar between them, and lets the user drag that
 * bar. SetControls hooks the form's resize and key events and the bar's mouse events, and nothing
 * is laid out before it succeeds. Resizes and the setters go through LayoutPanes, which refreshes
 * rcSplit from the client area, and on to MoveControls, which moves the three windows. During a
 * drag hScreenDC is non-zero, which is how the handlers know one is running. With m_TrackSplit the
 * panes follow the pointer; without it an inverted bar does, and the panes move on release.
 */
#include "kit/vsplitter.h"

#include <algorithm>
#include <cmath>

#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/frame.h"
#include "platform/forms/label.h"
#include "platform/runtime/dialogs.h"
#include "platform/win/gdi.h"
#include "platform/win/window_api.h"

namespace {

constexpr uint32_t kActiveBorder = 0x8000000A;
constexpr int kEsc = 27;

// A Single taken to a Long: the nearest whole number, halves to even.
int32_t ToLong(double v)
{
    return int32_t(std::lrint(v));
}

int32_t MinLong(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

int32_t MaxLong(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

} // namespace

cVSplitter::~cVSplitter()
{
    // A drag may still be running. Its capture is given up before Detach, which clears the
    // fraSplit pointer needed for the test.
    if (hScreenDC) {
        ReleaseDC(0, hScreenDC);
        hScreenDC = 0;
        if (barAlive_ && fraSplit && GetCapture() == fraSplit->hWnd())
            ReleaseCapture();
    }
    Detach();
}

void cVSplitter::Detach()
{
    if (frmParent && parentAlive_) {
        frmParent->ResizeListeners.Remove(resizeListener_);
        frmParent->KeyPressListeners.Remove(keyListener_);
    }
    if (fraSplit && barAlive_) {
        fraSplit->MouseDown = nullptr;
        fraSplit->MouseMove = nullptr;
        fraSplit->MouseUp = nullptr;
    }
    frmParent = nullptr;
    fraSplit = nullptr;
    ctlLeft = nullptr;
    ctlRight = nullptr;
}

bool cVSplitter::IsWindowControl(Control& c)
{
    if (c.hWnd() != 0)
        return true;
    // What the control shows stands for it in the message; a label its caption.
    const auto* label = dynamic_cast<const Label*>(&c);
    const QString value = label ? label->Caption() : c.Name();
    MsgBox(value + QStringLiteral(" must be a window (have a window handle)."), vbOKOnly);
    return false;
}

bool cVSplitter::SetControls(Form& frm, Control& c1, Control& c2, Frame& fra)
{
    if (!IsWindowControl(c1) || !IsWindowControl(c2))
        return false;
    // Both controls have passed by now, so a refused call leaves the earlier hooks in place, and
    // an accepted one drops them before the pointers change.
    Detach();
    frmParent = &frm;
    ctlLeft = &c1;
    ctlRight = &c2;
    fraSplit = &fra;
    parentAlive_ = frm.widget();
    barAlive_ = fra.widget();

    resizeListener_ = frm.ResizeListeners.Add([this] { frmParent_Resize(); });
    keyListener_ = frm.KeyPressListeners.Add([this](int& keyAscii) { frmParent_KeyPress(keyAscii); });
    fra.MouseDown = [this](int b, int s, float x, float y) { fraSplit_MouseDown(b, s, x, y); };
    fra.MouseMove = [this](int b, int s, float x, float y) { fraSplit_MouseMove(b, s, x, y); };
    fra.MouseUp = [this](int b, int s, float x, float y) { fraSplit_MouseUp(b, s, x, y); };

    fra.SetBackColor(kActiveBorder);
    fra.SetMousePointer(vbSizeWE);
    fra.ZOrder(0);
    InitMetrics();
    return true;
}

void cVSplitter::InitMetrics()
{
    // Zero means no width was chosen; one given to SetWidth earlier is kept. SetWidth ignores 0
    // for its part.
    if (m_Width == 0)
        m_Width = GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXBORDER);
    const HWND left = ctlLeft->hWnd();
    if ((GetWindowLong(left, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) && (GetWindowLong(left, GWL_STYLE) & WS_BORDER))
        lBorderAdjust = GetSystemMetrics(SM_CXBORDER);
    // integer division truncates toward zero, as the margin is meant to
    lMargin = (GetSystemMetrics(SM_CXMINTRACK) - (2 * GetSystemMetrics(SM_CXFRAME) + m_Width)) / 2;
}

void cVSplitter::SetLeft(int32_t value)
{
    if (value < 0)
        return;
    rcSplit.left = value;
    LayoutPanes(true);
}

void cVSplitter::SetWidth(uint8_t value)
{
    if (value == 0)
        return;
    m_Width = value;
    LayoutPanes(true);
}

void cVSplitter::SetTop(int32_t value)
{
    if (value < 0)
        return;
    rcSplit.top = value;
    LayoutPanes(true);
}

void cVSplitter::SetHeightOffset(int32_t value)
{
    if (value < 0)
        return;
    m_HeightOffset = value;
    LayoutPanes(true);
}

void cVSplitter::LayoutPanes(bool repaint)
{
    if (!frmParent || !parentAlive_ || !barAlive_)
        return;
    RECT rc;
    GetClientRect(frmParent->hWnd(), &rc);
    // A left of 0 means no position yet, so the bar's present one is taken; SetLeft(0) has the
    // same effect. With a client height of 300, an offset of 20 and a top of 30, the bottom is 280
    // and the panes are 250 high. A bottom above the top moves nothing.
    if (rcSplit.left == 0)
        rcSplit.left = ToLong(fraSplit->Left());
    rcSplit.right = rc.right - rc.left;
    rcSplit.bottom = (rc.bottom - rc.top) - m_HeightOffset;
    if (rcSplit.bottom >= rcSplit.top)
        MoveControls(repaint);
}

void cVSplitter::MoveControls(bool repaint)
{
    if (!frmParent || !parentAlive_ || !barAlive_)
        return;
    // With L 200, W 4, A 1 and R 500, the left pane is 201 wide, the bar covers 200 to 204, and
    // the right pane starts at 203 with width 297, ending at 500. A thus tucks one border of each
    // pane under the bar.
    const int32_t L = rcSplit.left;
    const int32_t W = m_Width;
    const int32_t T = rcSplit.top;
    const int32_t B = rcSplit.bottom;
    const int32_t R = rcSplit.right;
    const int32_t A = lBorderAdjust;

    // Each step answers false when its window refuses the move (a width below
    // zero); the placement stops there.
    auto moveLeft = [&] {
        if (!MoveWindow(ctlLeft->hWnd(), 0, T, L + A, B - T, repaint))
            return false;
        // Paints at once instead of waiting for the message queue, so the pane keeps up with a
        // tracked drag.
        if (repaint)
            UpdateWindow(ctlLeft->hWnd());
        return true;
    };
    auto moveRight = [&] {
        if (!MoveWindow(ctlRight->hWnd(), L + W - A, T, R - (L + W) + A, B - T, repaint))
            return false;
        if (repaint)
            UpdateWindow(ctlRight->hWnd());
        return true;
    };
    auto moveBar = [&] {
        const HWND hBar = fraSplit->hWnd();
        const bool captured = GetCapture() == hBar;
        fraSplit->SetVisible(false);
        const bool moved = MoveWindow(hBar, L, T, W, B - T, TRUE);
        fraSplit->SetVisible(true);
        // hiding the bar must not end the drag it is carrying
        if (captured && GetCapture() != hBar)
            SetCapture(hBar);
        if (!moved)
            return false;
        if (repaint)
            UpdateWindow(fraSplit->hWnd());
        return true;
    };

    // Move away from the side the bar moves to first, so the panes never overlap.
    const bool done = L >= lLastLeft ? moveRight() && moveBar() && moveLeft()
                                     : moveLeft() && moveBar() && moveRight();
    // Recorded only after all three moves, since the next call compares against it to choose its
    // order.
    if (done)
        lLastLeft = L;
}

int32_t cVSplitter::PositionOf(float x) const
{
    // The mouse offset arrives in twips and is divided as whole numbers: 100 twips at 15 per pixel
    // give 6, so a bar at 200 yields 206. The result is then held between the margins; with a
    // right edge of 400, width 4 and margin 50 that is 50 to 346. On a form too narrow for both
    // limits the upper one wins.
    const int32_t twips = ToLong(x);
    const int32_t perPixel = ToLong(Screen::TwipsPerPixelX());
    const int32_t pos = ToLong(fraSplit->Left() + twips / perPixel);
    return MinLong(MaxLong(pos, lMargin), rcSplit.right - (m_Width + lMargin));
}

void cVSplitter::DrawSplitBar()
{
    POINT pt{rcSplit.left, rcSplit.top};
    ClientToScreen(frmParent->hWnd(), &pt);
    // Inverting the same rectangle twice restores the screen, so each drawing needs a second call
    // with rcSplit unchanged to erase it.
    PatBlt(hScreenDC, pt.x, pt.y, m_Width, rcSplit.bottom - rcSplit.top, DSTINVERT);
}

void cVSplitter::fraSplit_MouseDown(int button, int shift, float x, float y)
{
    (void)shift, (void)y;
    if (button != vbLeftButton || !frmParent || hScreenDC)
        return;
    // The screen's own context lets the bar be drawn across the panes, and holding it marks the
    // drag as running.
    hScreenDC = GetDC(0);
    if (!hScreenDC)
        return;
    // the pressed bar keeps the pointer until the release, wherever it goes
    SetCapture(fraSplit->hWnd());
    rcSplit.left = PositionOf(x);
    // Esc brings rcSplit.left back to this value.
    lDragStart = rcSplit.left;
    if (!m_TrackSplit)
        DrawSplitBar();
}

void cVSplitter::fraSplit_MouseMove(int button, int shift, float x, float y)
{
    (void)button, (void)shift, (void)y;
    if (!hScreenDC)
        return;
    // Erases the bar at its old place, so it has to run before rcSplit.left changes.
    if (!m_TrackSplit)
        DrawSplitBar();
    rcSplit.left = PositionOf(x);
    if (m_TrackSplit)
        MoveControls(true);
    else
        DrawSplitBar();
}

void cVSplitter::fraSplit_MouseUp(int button, int shift, float x, float y)
{
    (void)shift, (void)y;
    if (button == vbLeftButton)
        EndSplit(x);
}

void cVSplitter::EndSplit(float x)
{
    if (!hScreenDC)
        return;
    // The last inverted bar is erased while the context it was drawn with is still held and
    // rcSplit.left still names its place.
    if (!m_TrackSplit)
        DrawSplitBar();
    ReleaseDC(0, hScreenDC);
    hScreenDC = 0;
    if (GetCapture() == fraSplit->hWnd())
        ReleaseCapture();
    rcSplit.left = PositionOf(x);
    MoveControls(true);
}

void cVSplitter::CancelSplit()
{
    if (!hScreenDC)
        return;
    ReleaseCapture();
    // the inverted bar is erased where it was drawn, before the position goes back
    if (!m_TrackSplit)
        DrawSplitBar();
    rcSplit.left = lDragStart;
    // Only a tracked drag has moved the panes; otherwise resetting rcSplit.left is enough.
    if (m_TrackSplit)
        MoveControls(true);
    ReleaseDC(0, hScreenDC);
    hScreenDC = 0;
}

void cVSplitter::frmParent_Resize()
{
    // A minimized form has an empty client area, which would squeeze the panes to nothing.
    if (frmParent && frmParent->WindowState() != vbMinimized)
        LayoutPanes(true);
}

void cVSplitter::frmParent_KeyPress(int& keyAscii)
{
    if (keyAscii == kEsc && hScreenDC) {
        CancelSplit();
        // Zeroing the code consumes the key; outside a drag Esc passes on unchanged.
        keyAscii = 0;
    }
}
