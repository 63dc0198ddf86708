#pragma once

// Shared between the drawing layer's own files; not for callers.

#include <QFont>
#include <QImage>
#include <QRegion>

#include <functional>
#include <variant>

#include "platform/win/gdi_types.h"

namespace gdi_detail {

// Pixels of every image the layer draws on are 32-bit 0xAARRGGBB; a
// monochrome bitmap holds only black and white.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

inline QRgb ToRgb(COLORREF c) { return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }
inline COLORREF ToColorRef(QRgb p) { return COLORREF(qRed(p)) | COLORREF(qGreen(p)) << 8 | COLORREF(qBlue(p)) << 16; }
// The nearer of black and white.
inline QRgb MonoOf(QRgb p) { return (qRed(p) * 30 + qGreen(p) * 59 + qBlue(p) * 11) >= 12800 ? kWhite : kBlack; }

enum class FontFace { Regular, Glyphs, Small };

struct BitmapObj {
    QImage image;
    bool mono = false;
    HDC selectedIn = 0;
};

struct BrushObj {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    QImage pattern;
    bool patternMono = false;
};

struct FontObj {
    LOGFONT lf;
    FontFace face = FontFace::Regular;
    QFont qfont;     // the Qt font for regular and small faces
    TEXTMETRIC tm;
};

struct IconObj {
    QImage image;   // ARGB32 with its alpha
};

struct GdiObject {
    bool stock = false;
    int selections = 0;   // device contexts that hold it selected
    std::variant<BitmapObj, BrushObj, FontObj, IconObj> data;
};

enum class DcKind { Memory, Window, Image, Screen };

struct DcObj {
    DcKind kind = DcKind::Memory;
    HWND hwnd = 0;
    QImage* surface = nullptr;      // window, image and screen contexts
    QImage scratch;                 // a window without a registered surface
    std::function<void(const QRect&)> changed;
    HBITMAP bitmap = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = 2;
    bool clipped = false;
    QRegion clip;
};

intptr_t NewHandle();

GdiObject* Object(HGDIOBJ h);
BitmapObj* Bitmap(HGDIOBJ h);
BrushObj* Brush(HGDIOBJ h);
FontObj* Font(HGDIOBJ h);
IconObj* Icon(HGDIOBJ h);
HGDIOBJ AddObject(GdiObject obj);

DcObj* Dc(HDC h);

// The image a context draws on (converted to a 32-bit format when needed),
// or null; and whether it is monochrome.
QImage* Target(DcObj& dc);
bool TargetMono(DcObj& dc);
// Where drawing may change pixels: the target's bounds within the clip region.
QRegion DrawableRegion(DcObj& dc, const QRect& area);
// After drawing with a painter: keeps a monochrome target black and white
// and tells the surface's owner which pixels changed.
void Finish(DcObj& dc, const QRect& area, bool painted);

// The stock font a context starts with, and one matching a Qt font.
HFONT DefaultFont();
HFONT StockFontFor(const QFont& font);
void RealizeFont(FontObj& font);

}  // namespace gdi_detail
