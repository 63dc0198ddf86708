#pragma once

#include <QPointer>

#include <cstdint>

#include "platform/win/gdi_types.h"

class Control;
class Form;
class Frame;
class QWidget;

// A vertical splitter bar between two side-by-side panes of a window. A thin
// frame of the window becomes the bar: the panes and the bar are laid out
// over the window's client area between a top margin and a bottom margin,
// the user drags the bar with the left button (the panes following live, or
// an inverted bar drawn on the screen until the release), Esc cancels a drag
// and every resize of the window lays everything out again. Positions and
// sizes are pixels of the window's client area, so the window's scale mode
// is pixels.
class cVSplitter {
public:
    cVSplitter() = default;
    ~cVSplitter();
    cVSplitter(const cVSplitter&) = delete;
    cVSplitter& operator=(const cVSplitter&) = delete;

    // Takes the window, the left and right panes and the bar; false (with a
    // message) when a pane has no window handle, and then nothing changes.
    // No layout happens yet: the later property writes lay the panes out.
    bool SetControls(Form& frm, Control& c1, Control& c2, Frame& fra);

    // The bar's position; a negative value is ignored.
    int32_t Left() const { return rcSplit.left; }
    void SetLeft(int32_t value);
    // The bar's width; 0 is ignored.
    uint8_t Width() const { return uint8_t(m_Width); }
    void SetWidth(uint8_t value);
    // The panes' top; a negative value is ignored.
    int32_t Top() const { return rcSplit.top; }
    void SetTop(int32_t value);
    // The space kept free below the panes; a negative value is ignored.
    int32_t HeightOffset() const { return m_HeightOffset; }
    void SetHeightOffset(int32_t value);

    // A drag is in progress.
    bool Splitting() const { return hScreenDC != 0; }
    // True: the panes follow the pointer; false: an inverted bar is drawn and
    // the panes move on the release.
    bool TrackSplit() const { return m_TrackSplit; }
    void SetTrackSplit(bool fTrackSplit) { m_TrackSplit = fTrackSplit; }

    // Ends a drag without applying it.
    void CancelSplit();

private:
    bool IsWindowControl(Control& c);
    void InitMetrics();
    void EndSplit(float x);
    void DrawSplitBar();
    void LayoutPanes(bool repaint);
    void MoveControls(bool repaint);
    // The clamped bar position of a pointer x (twips within the bar).
    int32_t PositionOf(float x) const;
    void Detach();

    void fraSplit_MouseDown(int button, int shift, float x, float y);
    void fraSplit_MouseMove(int button, int shift, float x, float y);
    void fraSplit_MouseUp(int button, int shift, float x, float y);
    void frmParent_Resize();
    void frmParent_KeyPress(int& keyAscii);

    Form* frmParent = nullptr;
    Frame* fraSplit = nullptr;
    Control* ctlLeft = nullptr;
    Control* ctlRight = nullptr;
    // The window and the bar may go before this object does.
    QPointer<QWidget> parentAlive_;
    QPointer<QWidget> barAlive_;
    int resizeListener_ = 0;
    int keyListener_ = 0;

    RECT rcSplit;
    int32_t m_Width = 0;
    int32_t m_HeightOffset = 0;
    int32_t lMargin = 0;
    int32_t lBorderAdjust = 0;
    bool m_TrackSplit = false;
    int32_t lDragStart = 0;
    HDC hScreenDC = 0;
    int32_t lLastLeft = 0;
};
