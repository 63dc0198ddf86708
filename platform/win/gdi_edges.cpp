/*
 * Draws bevelled edges, icons and bitmaps onto a device context. DrawEdge turns its flags into at
 * most two one-pixel borders and paints them with system colour brushes. DrawState turns a handle
 * into an image with alpha, scales it on request, then either stamps its shape in one colour or
 * blends it. Both image paths stay inside DrawableRegion() and end with Finish(), which is how
 * clipping, monochrome targets and change reports are honoured.
 */
#include "platform/win/gdi_edges.h"

#include <QPainter>

#include "platform/win/gdi_blit.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/gdi_objects.h"
#include "platform/win/sys_colors.h"

using namespace gdi_detail;

namespace {

struct Border {
    int topLeft = -1;       // system colour indices; -1: no border
    int bottomRight = -1;
};

void fill(HDC hdc, int left, int top, int right, int bottom, int colorIndex)
{
    FillRect(hdc, RECT{left, top, right, bottom}, GetSysColorBrush(colorIndex));
}

void drawBorder(HDC hdc, const RECT& r, const Border& b, UINT flags)
{
    // Top and left come first because the later lines overwrite the shared corners. In a 10 x 10
    // rectangle at the origin, pixel (9, 0) is painted by the top line and then again by the right
    // one.
    if (flags & BF_TOP) fill(hdc, r.left, r.top, r.right, r.top + 1, b.topLeft);
    if (flags & BF_LEFT) fill(hdc, r.left, r.top, r.left + 1, r.bottom, b.topLeft);
    if (flags & BF_BOTTOM) fill(hdc, r.left, r.bottom - 1, r.right, r.bottom, b.bottomRight);
    if (flags & BF_RIGHT) fill(hdc, r.right - 1, r.top, r.right, r.bottom, b.bottomRight);
}

// Moves only the sides that got a line, so the next border still reaches the rectangle's edge
// where none was drawn.
void shrink(RECT& r, UINT flags)
{
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
}

// The image DrawState works on, with its alpha; null when the handle is not
// of the kind asked for.
QImage stateImage(LPARAM data, UINT kind)
{
    if (kind == DST_ICON)
        return IconImage(HICON(data));
    // Bitmaps carry no alpha, so after conversion every pixel is opaque and only white counts as
    // background in stamp().
    if (kind == DST_BITMAP)
        return BitmapImage(HBITMAP(data)).convertToFormat(QImage::Format_ARGB32);
    return {};
}

// Sets the target's pixels under the image's opaque, non-white pixels.
void stamp(DcObj& dc, const QImage& img, int x, int y, QRgb color)
{
    QImage* target = Target(dc);
    const QRect area(x, y, img.width(), img.height());
    const QRegion region = DrawableRegion(dc, area);
    // Reduced once before the loop, so Finish() need not go over the pixels again.
    const QRgb c = TargetMono(dc) ? MonoOf(color) : color;
    for (const QRect& r : region) {
        for (int ty = r.top(); ty <= r.bottom(); ++ty) {
            // The region lies within the image's area, so subtracting x and y always gives a valid
            // source pixel.
            const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(ty - y));
            auto* line = reinterpret_cast<QRgb*>(target->scanLine(ty));
            for (int tx = r.left(); tx <= r.right(); ++tx) {
                const QRgb p = src[tx - x];
                if (qAlpha(p) >= 128 && (p & 0xFFFFFF) != 0xFFFFFF)
                    line[tx] = c;
            }
        }
    }
    Finish(dc, area, false);
}

void blend(DcObj& dc, const QImage& img, int x, int y)
{
    QImage* target = Target(dc);
    const QRect area(x, y, img.width(), img.height());
    const QRegion region = DrawableRegion(dc, area);
    if (region.isEmpty())
        return;
    {
        // The inner scope ends the painter before Finish() reads and writes the same image.
        QPainter p(target);
        p.setClipRegion(region);
        p.drawImage(QPoint(x, y), img);
    }
    Finish(dc, area, true);
}

}  // namespace

BOOL DrawEdge(HDC hdc, RECT& rect, UINT edge, UINT flags)
{
    if (!Dc(hdc))
        return FALSE;
    Border outer;
    Border inner;
    if (edge & BDR_RAISEDOUTER)
        outer = {COLOR_3DLIGHT, COLOR_3DDKSHADOW};
    else if (edge & BDR_SUNKENOUTER)
        outer = {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
    if (edge & BDR_RAISEDINNER)
        inner = {COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
    else if (edge & BDR_SUNKENINNER)
        inner = {COLOR_3DDKSHADOW, COLOR_3DLIGHT};
    if (flags & BF_MONO) {
        // A border that was not asked for keeps its -1 and stays undrawn.
        if (outer.topLeft >= 0) outer = {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
        if (inner.topLeft >= 0) inner = {COLOR_WINDOW, COLOR_WINDOW};
    } else if (flags & BF_FLAT) {
        if (outer.topLeft >= 0) outer = {COLOR_BTNSHADOW, COLOR_BTNSHADOW};
        if (inner.topLeft >= 0) inner = {COLOR_BTNFACE, COLOR_BTNFACE};
    }
    RECT r = rect;
    // With EDGE_RAISED and BF_RECT on (0, 0, 20, 20), the outer border follows the edge, the inner
    // one (1, 1, 19, 19), and r ends as (2, 2, 18, 18) for the fill and BF_ADJUST.
    for (const Border& b : {outer, inner}) {
        if (b.topLeft < 0)
            continue;
        drawBorder(hdc, r, b, flags);
        shrink(r, flags);
    }
    if (flags & BF_MIDDLE)
        fill(hdc, r.left, r.top, r.right, r.bottom, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    if (flags & BF_ADJUST)
        rect = r;
    return TRUE;
}

BOOL DrawState(HDC hdc, HBRUSH brush, LPARAM data, WPARAM, int x, int y, int cx, int cy, UINT flags)
{
    DcObj* dc = Dc(hdc);
    if (!dc || !Target(*dc))
        return FALSE;
    QImage img = stateImage(data, flags & 0x000F);
    if (img.isNull())
        return FALSE;
    // Fast scaling mixes no neighbouring pixels, so the alpha and white tests in stamp() still see
    // original colours.
    if (cx > 0 && cy > 0 && img.size() != QSize(cx, cy))
        img = img.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (flags & DSS_DISABLED) {
        // The two copies overlap, so the highlight goes first and the shadow stays whole on top.
        stamp(*dc, img, x + 1, y + 1, ToRgb(GetSysColor(COLOR_BTNHIGHLIGHT)));
        stamp(*dc, img, x, y, ToRgb(GetSysColor(COLOR_BTNSHADOW)));
    } else if (flags & DSS_MONO) {
        LOGBRUSH lb;
        // Without a valid brush the context's text colour is used.
        const COLORREF color = GetObject(brush, lb) ? lb.lbColor : dc->textColor;
        stamp(*dc, img, x, y, ToRgb(color));
    } else {
        blend(*dc, img, x, y);
    }
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    return DrawState(hdc, 0, LPARAM(icon), 0, x, y, 0, 0, DST_ICON);
}
