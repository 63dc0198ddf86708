#include "platform/win/gdi_objects.h"

#include <QApplication>
#include <QHash>

#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/win/gdi_internal.h"
#include "platform/win/sys_colors.h"

using namespace gdi_detail;

namespace {

// Larger bitmaps than this are refused rather than left to fail an allocation.
constexpr qint64 kMaxPixels = qint64(1) << 26;

struct ObjectTable {
    // Each object has its own allocation, so a pointer from Object() survives later insertions and
    // ends when its handle is erased.
    std::unordered_map<intptr_t, std::unique_ptr<GdiObject>> objects;
    QHash<int, HGDIOBJ> stock;          // GetStockObject
    QHash<int, HBRUSH> sysBrushes;      // GetSysColorBrush
    QHash<QString, HFONT> stockFonts;   // fonts matching Qt fonts
    HFONT defaultFont = 0;
};

ObjectTable& objects()
{
    static ObjectTable t;
    return t;
}

bool sizeAllowed(int width, int height)
{
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass. The
    // limit is 67108864 pixels, so 8192 x 8192 is just allowed.
    return width > 0 && height > 0 && qint64(width) * height <= kMaxPixels;
}

// Monochrome bitmaps also use 32-bit pixels; mono is only a flag that the drawing code honours. A
// new bitmap is all black.
HBITMAP newBitmap(int width, int height, bool mono)
{
    if (!sizeAllowed(width, height))
        return 0;
    BitmapObj b;
    b.image = QImage(width, height, QImage::Format_RGB32);
    // A failed allocation shows up as a null image.
    if (b.image.isNull())
        return 0;
    b.image.fill(kBlack);
    b.mono = mono;
    return AddObject(GdiObject{false, 0, std::move(b)});
}

HBRUSH stockBrush(UINT style, COLORREF color)
{
    BrushObj b;
    b.style = style;
    b.color = color;
    return AddObject(GdiObject{true, 0, std::move(b)});
}

}  // namespace

namespace gdi_detail {

intptr_t NewHandle()
{
    // Handles are never reused, so a stale one finds nothing.
    static intptr_t next = 0x1000;
    // Device contexts draw their handles from this counter too, so one number never names both an
    // object and a context. Counting up from 0x1000 leaves 0 free to mean failure.
    return next++;
}

HGDIOBJ AddObject(GdiObject obj)
{
    const HGDIOBJ h = NewHandle();
    objects().objects.emplace(h, std::make_unique<GdiObject>(std::move(obj)));
    return h;
}

GdiObject* Object(HGDIOBJ h)
{
    auto& t = objects().objects;
    auto it = t.find(h);
    return it == t.end() ? nullptr : it->second.get();
}

BitmapObj* Bitmap(HGDIOBJ h)
{
    GdiObject* o = Object(h);
    return o ? std::get_if<BitmapObj>(&o->data) : nullptr;
}

BrushObj* Brush(HGDIOBJ h)
{
    GdiObject* o = Object(h);
    return o ? std::get_if<BrushObj>(&o->data) : nullptr;
}

FontObj* Font(HGDIOBJ h)
{
    GdiObject* o = Object(h);
    return o ? std::get_if<FontObj>(&o->data) : nullptr;
}

IconObj* Icon(HGDIOBJ h)
{
    GdiObject* o = Object(h);
    return o ? std::get_if<IconObj>(&o->data) : nullptr;
}

// The application font is read at the first call; the handle stays the same from then on.
HFONT DefaultFont()
{
    auto& t = objects();
    if (!t.defaultFont)
        t.defaultFont = StockFontFor(QApplication::font());
    return t.defaultFont;
}

HFONT StockFontFor(const QFont& qf)
{
    const LOGFONT lf = LogFontFromQFont(qf);
    // The key holds the fields that LogFontFromQFont takes from the Qt font, so fonts that agree
    // in them share one handle. A 9 point and a 12 pixel font of the same family and style both
    // have height -12.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(lf.lfFaceName)
                            .arg(lf.lfHeight)
                            .arg(lf.lfWeight)
                            .arg(lf.lfItalic)
                            .arg(lf.lfUnderline)
                            .arg(lf.lfStrikeOut);
    auto& t = objects();
    if (HFONT h = t.stockFonts.value(key))
        return h;
    FontObj f;
    f.lf = lf;
    RealizeFont(f);
    const HFONT h = AddObject(GdiObject{true, 0, std::move(f)});
    t.stockFonts.insert(key, h);
    return h;
}

}  // namespace gdi_detail

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    bool mono = false;
    if (hdc) {
        DcObj* dc = Dc(hdc);
        if (!dc)
            return 0;
        // The depth follows the context's current target. A fresh memory context still holds its
        // monochrome starting bitmap, so asking with it gives a monochrome bitmap.
        mono = TargetMono(*dc);
    }
    return newBitmap(width, height, mono);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32))
        return 0;
    const bool mono = bitsPerPixel == 1;
    const HBITMAP h = newBitmap(width, height, mono);
    // Without source bits the new bitmap stays black.
    if (!h || !bits)
        return h;
    QImage& img = Bitmap(h)->image;
    const auto* src = static_cast<const uchar*>(bits);
    if (mono) {
        // Source rows are padded to whole 16-bit words: width 16 takes 2 bytes, width 17 takes 4.
        const int stride = (width + 15) / 16 * 2;
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            const uchar* row = src + qint64(y) * stride;
            // The highest bit is the leftmost pixel, and a set bit is white. For x = 10 this tests
            // mask 0x20 in byte 1.
            for (int x = 0; x < width; ++x)
                line[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? kWhite : kBlack;
        }
    } else {
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            // Rows of 32-bit pixels need no padding. The offset is widened first so that it cannot
            // overflow int in large bitmaps.
            const uchar* row = src + qint64(y) * width * 4;
            for (int x = 0; x < width; ++x) {
                const uchar* p = row + x * 4;   // blue, green, red, unused
                line[x] = qRgb(p[2], p[1], p[0]);
            }
        }
    }
    return h;
}

HBITMAP CreateBitmapFromImage(const QImage& image)
{
    if (image.isNull() || !sizeAllowed(image.width(), image.height()))
        return 0;
    BitmapObj b;
    b.image = image.convertToFormat(QImage::Format_RGB32);
    return AddObject(GdiObject{false, 0, std::move(b)});
}

// Answers a deep copy, so changing it does not touch the bitmap; BitmapPixels gives the live image
// instead.
QImage BitmapImage(HBITMAP bitmap)
{
    const BitmapObj* b = Bitmap(bitmap);
    return b ? b->image.copy() : QImage();
}

// The pointer is good until the bitmap is deleted. Changes made through it show at once in a
// context that has the bitmap selected.
QImage* BitmapPixels(HBITMAP bitmap)
{
    BitmapObj* b = Bitmap(bitmap);
    return b ? &b->image : nullptr;
}

bool IsMonochromeBitmap(HBITMAP bitmap)
{
    const BitmapObj* b = Bitmap(bitmap);
    return b && b->mono;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    BrushObj b;
    b.style = BS_SOLID;
    b.color = color & 0xFFFFFF;
    return AddObject(GdiObject{false, 0, std::move(b)});
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    const BitmapObj* bm = Bitmap(bitmap);
    if (!bm)
        return 0;
    BrushObj b;
    b.style = BS_PATTERN;
    // The brush keeps its own copy, so the bitmap may be changed or deleted afterwards.
    b.pattern = bm->image.copy();
    b.patternMono = bm->mono;
    return AddObject(GdiObject{false, 0, std::move(b)});
}

HBRUSH CreateBrushIndirect(const LOGBRUSH& lb)
{
    switch (lb.lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb.lbColor);
    case BS_NULL: {
        BrushObj b;
        b.style = BS_NULL;
        return AddObject(GdiObject{false, 0, std::move(b)});
    }
    case BS_PATTERN:
        // For a pattern brush lbHatch carries the bitmap handle.
        return CreatePatternBrush(HBITMAP(lb.lbHatch));
    default:
        return 0;
    }
}

// Brushes are shared by index, and the colour is read once, when the brush is made. Callers need
// not delete them.
HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index > COLOR_MAX_INDEX)
        return 0;
    auto& t = objects();
    if (HBRUSH h = t.sysBrushes.value(index))
        return h;
    const HBRUSH h = stockBrush(BS_SOLID, GetSysColor(index));
    t.sysBrushes.insert(index, h);
    return h;
}

HFONT CreateFontIndirect(const LOGFONT& lf)
{
    FontObj f;
    f.lf = lf;
    RealizeFont(f);
    return AddObject(GdiObject{false, 0, std::move(f)});
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, const QString& face)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Comparing with 0 first matters: a plain cast to BYTE would turn 256 into 0 and lose the
    // flag.
    lf.lfItalic = BYTE(italic != 0);
    lf.lfUnderline = BYTE(underline != 0);
    lf.lfStrikeOut = BYTE(strikeOut != 0);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    lf.lfFaceName = face;
    return CreateFontIndirect(lf);
}

LOGFONT LogFontFromQFont(const QFont& qf)
{
    LOGFONT lf;
    int px = qf.pixelSize();
    // Qt answers -1 for the pixel size of a font set in points. At 96 dots per inch, 9 points
    // become 9 * 96 / 72 = 12 pixels.
    if (px <= 0)
        px = qRound(qf.pointSizeF() * 96.0 / 72.0);
    // By the Windows convention a negative height means character height, without internal
    // leading, and 0 asks for a default size; hence at least one pixel.
    lf.lfHeight = -qMax(1, px);
    lf.lfWeight = int(qf.weight());
    lf.lfItalic = qf.italic() ? 1 : 0;
    lf.lfUnderline = qf.underline() ? 1 : 0;
    lf.lfStrikeOut = qf.strikeOut() ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfFaceName = qf.family();
    return lf;
}

// Makes a new font at each call, which the caller has to delete, unlike the shared ones from
// StockFontFor.
HFONT CreateFontFromQFont(const QFont& font)
{
    return CreateFontIndirect(LogFontFromQFont(font));
}

HICON CreateIconFromImage(const QImage& image)
{
    if (image.isNull() || !sizeAllowed(image.width(), image.height()))
        return 0;
    IconObj icon;
    // ARGB32 keeps the alpha that drawing the icon depends on.
    icon.image = image.convertToFormat(QImage::Format_ARGB32);
    return AddObject(GdiObject{false, 0, std::move(icon)});
}

BOOL DestroyIcon(HICON icon)
{
    if (!Icon(icon))
        return FALSE;
    // No selection count to check here, since SelectObject refuses icons.
    objects().objects.erase(icon);
    return TRUE;
}

QImage IconImage(HICON icon)
{
    const IconObj* i = Icon(icon);
    return i ? i->image : QImage();
}

HGDIOBJ GetStockObject(int index)
{
    auto& t = objects();
    if (HGDIOBJ h = t.stock.value(index))
        return h;
    HGDIOBJ h = 0;
    switch (index) {
    case WHITE_BRUSH: h = stockBrush(BS_SOLID, RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: h = stockBrush(BS_SOLID, RGB(192, 192, 192)); break;
    case GRAY_BRUSH: h = stockBrush(BS_SOLID, RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: h = stockBrush(BS_SOLID, RGB(64, 64, 64)); break;
    case BLACK_BRUSH: h = stockBrush(BS_SOLID, RGB(0, 0, 0)); break;
    case NULL_BRUSH: h = stockBrush(BS_NULL, 0); break;
    case SYSTEM_FONT:
    // Returns directly because DefaultFont() does its own caching.
    case DEFAULT_GUI_FONT: return DefaultFont();
    default: return 0;
    }
    t.stock.insert(index, h);
    return h;
}

// Icons are refused and go through DestroyIcon. A stock object reports success but stays, so
// callers may delete whatever handle they hold. A selected object stays too, with FALSE, until
// another is selected in its place or its context is deleted.
BOOL DeleteObject(HGDIOBJ object)
{
    GdiObject* o = Object(object);
    if (!o || std::holds_alternative<IconObj>(o->data))
        return FALSE;
    if (o->stock)
        return TRUE;
    if (o->selections > 0)
        return FALSE;
    objects().objects.erase(object);
    return TRUE;
}

int GetObject(HGDIOBJ object, BITMAP& out)
{
    const BitmapObj* b = Bitmap(object);
    if (!b)
        return 0;
    out.bmType = 0;
    out.bmWidth = b->image.width();
    out.bmHeight = b->image.height();
    out.bmPlanes = 1;
    out.bmBitsPixel = b->mono ? 1 : 32;
    // Describes packed rows as CreateBitmap reads them, not the 32-bit rows held in memory: a
    // width of 20 gives 4 bytes in monochrome and 80 otherwise.
    out.bmWidthBytes = b->mono ? (out.bmWidth + 15) / 16 * 2 : out.bmWidth * 4;
    return int(sizeof(BITMAP));
}

int GetObject(HGDIOBJ object, LOGFONT& out)
{
    const FontObj* f = Font(object);
    if (!f)
        return 0;
    out = f->lf;
    return int(sizeof(LOGFONT));
}

int GetObject(HGDIOBJ object, LOGBRUSH& out)
{
    const BrushObj* b = Brush(object);
    if (!b)
        return 0;
    out.lbStyle = b->style;
    out.lbColor = b->color;
    // The source bitmap's handle is not remembered, so a pattern brush cannot be rebuilt from this
    // answer.
    out.lbHatch = 0;
    return int(sizeof(LOGBRUSH));
}

int GetObjectType(HGDIOBJ object)
{
    if (const GdiObject* o = Object(object)) {
        if (std::holds_alternative<BitmapObj>(o->data)) return OBJ_BITMAP;
        if (std::holds_alternative<BrushObj>(o->data)) return OBJ_BRUSH;
        if (std::holds_alternative<FontObj>(o->data)) return OBJ_FONT;
        return 0;
    }
    if (DcObj* dc = Dc(object))
        return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

// Computes a * b / c rounded to the nearest integer, halves away from zero. A zero divisor or a
// result outside 32 bits gives -1, which can also be a genuine result.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 p = qint64(a) * b;
    qint64 q = p / c;
    const qint64 r = p % c;
    // For 7 * 1 / 2, q is 3 and r is 1; twice 1 reaches 2, so q becomes 4, and -7 gives -4. The
    // direction comes from the signs of p and c because q may be 0, as in -1 * 1 / 2, which gives
    // -1.
    if (2 * (r < 0 ? -r : r) >= (c < 0 ? -qint64(c) : qint64(c)))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return int(q);
}
