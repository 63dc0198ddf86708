/*
 * Draws by combining pattern, source and destination pixels through a ternary raster code. BitBlt,
 * PatBlt and FillRect check their handles, build a Pattern from a brush and pass it to apply,
 * which runs rop3 on each drawable pixel and then calls Finish. The source reaches apply as a
 * function of destination coordinates, so clipping and conversion between depths are settled
 * before the raster code sees a value. Pixels are handled as 32-bit values, on monochrome targets
 * too; the top byte is masked off for the arithmetic and set to 0xFF on writing.
 */
#include "platform/win/gdi_blit.h"

#include "platform/win/gdi_internal.h"

using namespace gdi_detail;

namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFF;

// An operand matters only if flipping its bit in the index can change the result. For the source
// that compares code bits 2, 3, 6, 7 with 0, 1, 4, 5: 0xCC gives 0x33 against 0 and reads it, 0xF0
// gives 0x30 twice and does not.
bool readsSource(BYTE code) { return ((code >> 2) & 0x33) != (code & 0x33); }
bool readsPattern(BYTE code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

// Bit i of the code is the result for pattern bit (i & 4), source bit (i & 2)
// and destination bit (i & 1); every bit of the pixel is computed alike.
uint32_t rop3(BYTE code, uint32_t p, uint32_t s, uint32_t d)
{
    // Shortcuts for copy, pattern fill and invert; the loop below would give the same results.
    switch (code) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x55: return ~d & kRgbMask;
    default: break;
    }
    // Each set bit adds the pixels' bits that match its combination. 0x88 has bits 3 and 7, (~p &
    // s & d) | (p & s & d), which is s & d.
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (code >> i & 1)
            r |= (i & 4 ? p : ~p) & (i & 2 ? s : ~s) & (i & 1 ? d : ~d);
    }
    return r & kRgbMask;
}

// The brush as the destination sees it, pixel by pixel from the device origin.
class Pattern {
public:
    // Only a pointer to the brush's image is kept, so the brush must outlive the Pattern. Colours
    // are taken from the context here, once, and not per pixel.
    Pattern(DcObj& dest, const BrushObj* brush)
    {
        const bool monoDest = TargetMono(dest);
        if (!brush || brush->style == BS_NULL) {
            hollow_ = true;
            return;
        }
        if (brush->style != BS_PATTERN || brush->pattern.isNull()) {
            QRgb c = ToRgb(brush->color);
            solid_ = (monoDest ? MonoOf(c) : c) & kRgbMask;
            return;
        }
        image_ = &brush->pattern;
        if (brush->patternMono) {
            mono_ = true;
            // Set pixels of a monochrome pattern take the background colour and clear ones the
            // text colour, as with a monochrome source in BitBlt.
            one_ = ToRgb(dest.bkColor);
            zero_ = ToRgb(dest.textColor);
            if (monoDest) {
                one_ = MonoOf(one_);
                zero_ = MonoOf(zero_);
            }
            one_ &= kRgbMask;
            zero_ &= kRgbMask;
        }
        monoDest_ = monoDest;
    }

    bool hollow() const { return hollow_; }

    uint32_t at(int x, int y) const
    {
        if (!image_)
            return solid_;
        const int w = image_->width();
        const int h = image_->height();
        // The double remainder keeps the index in range for negative coordinates: with h = 8, y =
        // -1 gives -1 + 8 = 7, the last row.
        const QRgb p = reinterpret_cast<const QRgb*>(image_->constScanLine(((y % h) + h) % h))[((x % w) + w) % w];
        if (mono_)
            return (p & kRgbMask) ? one_ : zero_;
        return (monoDest_ ? MonoOf(p) : p) & kRgbMask;
    }

private:
    bool hollow_ = false;
    uint32_t solid_ = 0;
    const QImage* image_ = nullptr;
    bool mono_ = false;
    bool monoDest_ = false;
    uint32_t one_ = 0;
    uint32_t zero_ = 0;
};

// Runs the operation over the destination's drawable part of `area`; source
// pixels come from `source(x, y)` in destination coordinates.
template <class Source>
void apply(DcObj& dest, const QRect& area, BYTE code, const Pattern& pattern, Source&& source)
{
    QImage* img = Target(dest);
    const QRegion region = DrawableRegion(dest, area);
    for (const QRect& r : region) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img->scanLine(y));
            for (int x = r.left(); x <= r.right(); ++x) {
                const uint32_t d = line[x] & kRgbMask;
                line[x] = 0xFF000000u | rop3(code, pattern.at(x, y), source(x, y), d);
            }
        }
    }
    Finish(dest, area, false);
}

QRect normalized(int x, int y, int w, int h)
{
    // x = 10 with w = -4 becomes x = 6 with w = 4, covering columns 6 to 9.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return QRect(x, y, w, h);
}

}  // namespace

BOOL BitBlt(HDC hdcDest, int x, int y, int width, int height, HDC hdcSrc, int srcX, int srcY, DWORD rop)
{
    DcObj* dest = Dc(hdcDest);
    if (!dest || !Target(*dest))
        return FALSE;
    // Only bits 16 to 23 select the operation: SRCCOPY, 0x00CC0020, gives 0xCC.
    const BYTE code = BYTE(rop >> 16);
    const Pattern pattern(*dest, Brush(dest->brush));
    // This and the size test come before the source is looked up, so such a call succeeds whatever
    // hdcSrc is.
    if (readsPattern(code) && pattern.hollow())
        return TRUE;
    if (width <= 0 || height <= 0)
        return TRUE;
    QRect area(x, y, width, height);
    if (!readsSource(code)) {
        apply(*dest, area, code, pattern, [](int, int) { return 0u; });
        return TRUE;
    }
    DcObj* src = Dc(hdcSrc);
    const QImage* srcImg = src ? Target(*src) : nullptr;
    if (!srcImg)
        return FALSE;
    const int dx = srcX - x;
    const int dy = srcY - y;
    // Cuts the area to what the source can supply: x = 10, srcX = 0, width 20 and a source 16 wide
    // leave columns 10 to 25. The lambda below relies on this, since it reads without a bounds
    // check.
    area &= srcImg->rect().translated(-dx, -dy);
    if (area.isEmpty())
        return TRUE;
    // A copy, so that a context may blit onto itself.
    const QImage from = srcImg->copy(area.translated(dx, dy));
    const bool srcMono = TargetMono(*src);
    const bool destMono = TargetMono(*dest);
    const uint32_t srcBk = ToRgb(src->bkColor) & kRgbMask;
    const uint32_t one = ToRgb(dest->bkColor) & kRgbMask;
    const uint32_t zero = ToRgb(dest->textColor) & kRgbMask;
    const int ox = area.left();
    const int oy = area.top();
    // Depth conversion happens before the raster code. With a white background and black text
    // colour, a monochrome mask under SRCAND thus keeps the destination at its 1 bits and blackens
    // it at its 0 bits. Between equal depths the value passes unchanged.
    apply(*dest, area, code, pattern, [&](int px, int py) -> uint32_t {
        const uint32_t s = reinterpret_cast<const QRgb*>(from.constScanLine(py - oy))[px - ox] & kRgbMask;
        if (srcMono && !destMono)
            return s ? one : zero;
        if (!srcMono && destMono)
            return s == srcBk ? kRgbMask : 0u;
        return s;
    });
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    DcObj* dc = Dc(hdc);
    const BYTE code = BYTE(rop >> 16);
    // There is no source here, so a code that needs one is refused rather than run with zeros.
    if (!dc || !Target(*dc) || readsSource(code))
        return FALSE;
    const Pattern pattern(*dc, Brush(dc->brush));
    if (readsPattern(code) && pattern.hollow())
        return TRUE;
    apply(*dc, normalized(x, y, width, height), code, pattern, [](int, int) { return 0u; });
    return TRUE;
}

int FillRect(HDC hdc, const RECT& rect, HBRUSH brush)
{
    DcObj* dc = Dc(hdc);
    const BrushObj* b = Brush(brush);
    if (!dc || !b || !Target(*dc))
        return 0;
    // Uses the brush given, not the one selected in the context; a monochrome pattern still takes
    // the context's two colours.
    const Pattern pattern(*dc, b);
    if (pattern.hollow())
        return 1;
    apply(*dc, ToQRect(rect), 0xF0, pattern, [](int, int) { return 0u; });
    return 1;
}

COLORREF GetNearestColor(HDC hdc, COLORREF color)
{
    DcObj* dc = Dc(hdc);
    if (!dc)
        return CLR_INVALID;
    if (TargetMono(*dc))
        return ToColorRef(MonoOf(ToRgb(color)));
    // Drops the top byte, which holds no colour: 0x02FF8040 gives 0x00FF8040.
    return color & kRgbMask;
}
