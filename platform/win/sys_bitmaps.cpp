/*
 * Builds the check box, radio button and round mask bitmaps afresh on each LoadImage call, so they
 * take the system colours current at that time. Check boxes are drawn with GDI calls through a
 * memory device context, while radio buttons and the mask are written straight into the pixels
 * from each pixel's distance to the circle's centre. LoadImage picks the builder by id and, if
 * asked, swaps a colour result for a monochrome copy. The bitmap it returns belongs to the caller.
 */
#include "platform/win/sys_bitmaps.h"

#include <cmath>

#include "platform/win/gdi_blit.h"
#include "platform/win/gdi_dc.h"
#include "platform/win/gdi_edges.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/gdi_objects.h"
#include "platform/win/gdi_text.h"
#include "platform/win/sys_colors.h"

using namespace gdi_detail;

namespace {

constexpr int kCell = 13;

// Distance of a pixel's centre from the centre of the 12 x 12 circle.
double fromCentre(int x, int y)
{
    // Pixels 0 to 11 have their middle at 5.5. Pixel (0, 5) lies about 5.52 away, inside a radius
    // of 6; pixel (1, 1) lies about 6.36 away, outside it.
    return std::hypot(x - 5.5, y - 5.5);
}

QRgb sys(int index) { return ToRgb(GetSysColor(index)); }

void drawCheckBox(HDC dc, HFONT glyphs, int left, int top, bool checked, bool onFace, bool greyMark)
{
    RECT cell{left, top, left + kCell, top + kCell};
    FillRect(dc, cell, GetSysColorBrush(onFace ? COLOR_BTNFACE : COLOR_WINDOW));
    RECT frame = cell;
    DrawEdge(dc, frame, EDGE_SUNKEN, BF_RECT);
    if (!checked)
        return;
    const HGDIOBJ oldFont = SelectObject(dc, glyphs);
    // Keeps the glyph's background from painting over the cell and its edge.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(greyMark ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    DrawText(dc, QStringLiteral("a"), cell, DT_SINGLELINE | DT_NOPREFIX);
    // Puts the old font back so that checkBoxes can delete the glyph font once the boxes are done.
    SelectObject(dc, oldFont);
}

void drawRadio(QImage& img, int left, int top, bool checked, bool onFace)
{
    for (int y = 0; y < kCell; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(top + y));
        for (int x = 0; x < kCell; ++x) {
            const double d = fromCentre(x, y);
            // Splits the rings along the diagonal into a dark upper left and a light lower right,
            // for a sunken look; pixels with x + y equal to 11 count as lower right.
            const bool topLeft = x + y < 11;
            QRgb c = kWhite;
            if (x < 12 && y < 12) {
                // The limits are tested from the centre outwards, so each branch is a ring. Pixel
                // (1, 4) is about 4.74 away with sum 5 and gets the dark shadow; its mirror (10,
                // 7) is equally far with sum 17 and gets the light colour. Unchecked, the dot
                // falls through to the fill.
                if (d < 2.0 && checked)
                    c = sys(COLOR_WINDOWTEXT);
                else if (d < 4.0)
                    c = sys(onFace ? COLOR_BTNFACE : COLOR_WINDOW);
                else if (d < 5.0)
                    c = sys(topLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT);
                else if (d < 6.0)
                    c = sys(topLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
            }
            line[left + x] = c;
        }
    }
}

HBITMAP checkBoxes()
{
    const HBITMAP bmp = CreateCompatibleBitmap(0, 4 * kCell, 3 * kCell);
    if (!bmp)
        return 0;
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, bmp);
    const HFONT glyphs = CreateFont(kCell, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0,
                                    QStringLiteral("Marlett"));
    // Bit 0 of the column is the check and the upper half is the button face: column 3 is checked
    // on the face, column 2 unchecked on it.
    for (int col = 0; col < 4; ++col) {
        const bool checked = col & 1;
        const bool onFace = col >= 2;
        drawCheckBox(dc, glyphs, col * kCell, 0, checked, onFace, false);
        drawCheckBox(dc, glyphs, col * kCell, 2 * kCell, checked, onFace, true);
    }
    // The bitmap is taken out of the context before the context is deleted, and the radio row is
    // then written directly into its pixels.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(glyphs);
    QImage& img = *BitmapPixels(bmp);
    for (int col = 0; col < 4; ++col)
        drawRadio(img, col * kCell, kCell, col & 1, col >= 2);
    return bmp;
}

HBITMAP buttonCorners()
{
    const HBITMAP bmp = CreateBitmap(kCell, kCell, 1, 1, nullptr);
    if (!bmp)
        return 0;
    QImage& img = *BitmapPixels(bmp);
    for (int y = 0; y < kCell; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // The same radius as the outermost ring in drawRadio, so the black area matches the
        // button's circle exactly. Even this monochrome bitmap is written as one QRgb per pixel.
        for (int x = 0; x < kCell; ++x)
            line[x] = (x < 12 && y < 12 && fromCentre(x, y) < 6.0) ? kBlack : kWhite;
    }
    return bmp;
}

// A monochrome copy, for LR_MONOCHROME.
HBITMAP toMono(HBITMAP colour)
{
    // The source is only read; deleting it is left to the caller.
    const QImage src = BitmapImage(colour);
    const HBITMAP mono = CreateBitmap(src.width(), src.height(), 1, 1, nullptr);
    if (!mono)
        return 0;
    QImage& img = *BitmapPixels(mono);
    for (int y = 0; y < src.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
            to[x] = MonoOf(from[x]);
    }
    return mono;
}

}  // namespace

HGDIOBJ LoadImage(HINSTANCE instance, int id, UINT type, int, int, UINT flags)
{
    if (instance != 0 || type != IMAGE_BITMAP)
        return 0;
    HBITMAP bmp = 0;
    switch (id) {
    case OBM_CHECKBOXES: bmp = checkBoxes(); break;
    case OBM_BTNCORNERS: bmp = buttonCorners(); break;
    default: return 0;
    }
    // The corner mask is monochrome already and passes through unchanged.
    if (bmp && (flags & LR_MONOCHROME) && !IsMonochromeBitmap(bmp)) {
        const HBITMAP mono = toMono(bmp);
        // The colour bitmap is released even if the copy failed, in which case the result is 0.
        DeleteObject(bmp);
        bmp = mono;
    }
    return bmp;
}

HBITMAP LoadBitmap(HINSTANCE instance, int id)
{
    return LoadImage(instance, id, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
}
