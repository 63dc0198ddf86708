#include "platform/win/gdi_dc.h"

#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <memory>
#include <unordered_map>

#include "platform/win/gdi_internal.h"
#include "platform/win/gdi_objects.h"
#include "platform/win/sys_colors.h"

using namespace gdi_detail;

namespace {

struct Surface {
    QImage* image = nullptr;
    SurfaceChanged changed;
};

struct DcTable {
    std::unordered_map<intptr_t, std::unique_ptr<DcObj>> dcs;
    QHash<HWND, Surface> surfaces;
    HBITMAP stockBitmap = 0;
};

DcTable& dcTable()
{
    static DcTable t;
    return t;
}

// The pointer leads into the hash, so use it before any surface is added or removed. An entry
// whose window no longer exists is passed over but stays in the table until SetWindowSurface
// removes it.
const Surface* surfaceOf(HWND hwnd)
{
    auto& s = dcTable().surfaces;
    auto it = s.constFind(hwnd);
    if (it == s.constEnd() || !IsWindow(hwnd))
        return nullptr;
    return &it.value();
}

// The 1 x 1 monochrome bitmap every memory context starts with.
HBITMAP stockBitmap()
{
    auto& t = dcTable();
    if (!t.stockBitmap) {
        t.stockBitmap = CreateBitmap(1, 1, 1, 1, nullptr);
        // As a stock object it may sit in many memory contexts at once: hold() leaves its
        // selectedIn alone, and DeleteObject does not free it.
        Object(t.stockBitmap)->stock = true;
    }
    return t.stockBitmap;
}

// Counts one selection, which makes DeleteObject refuse a non-stock object. A non-stock bitmap
// also records its context, and SelectObject reads that to refuse a second one. Handle 0, such as
// the bitmap of a window context, finds no object and is skipped.
void hold(HGDIOBJ h, HDC hdc)
{
    if (GdiObject* o = Object(h)) {
        ++o->selections;
        if (auto* b = std::get_if<BitmapObj>(&o->data); b && !o->stock)
            b->selectedIn = hdc;
    }
}

// The counterpart of hold(); each hold needs exactly one letGo, or the object can never be deleted
// or is freed while still in use.
void letGo(HGDIOBJ h)
{
    if (GdiObject* o = Object(h)) {
        o->selections = qMax(0, o->selections - 1);
        if (auto* b = std::get_if<BitmapObj>(&o->data); b && !o->stock)
            b->selectedIn = 0;
    }
}

// Fills the slots the caller left at 0, takes one hold on each selected object and registers the
// context. DeleteDC gives back the same three holds.
HDC addDc(std::unique_ptr<DcObj> dc)
{
    const HDC h = NewHandle();
    if (!dc->brush)
        dc->brush = GetStockObject(WHITE_BRUSH);
    if (!dc->font)
        dc->font = DefaultFont();
    if (dc->kind == DcKind::Memory && !dc->bitmap)
        dc->bitmap = stockBitmap();
    hold(dc->brush, h);
    hold(dc->font, h);
    hold(dc->bitmap, h);
    dcTable().dcs.emplace(h, std::move(dc));
    return h;
}

// The pixel loops cast scan lines to QRgb, which is only right for 32-bit formats. Conversion
// replaces the owner's image in place, so scan line pointers taken earlier no longer lead to its
// pixels.
void ensureFormat(QImage& img)
{
    switch (img.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return;
    default:
        if (!img.isNull())
            img = img.convertToFormat(QImage::Format_RGB32);
    }
}

HDC windowDc(HWND hwnd)
{
    if (!hwnd) {
        auto dc = std::make_unique<DcObj>();
        dc->kind = DcKind::Screen;
        dc->surface = &ScreenImage();
        return addDc(std::move(dc));
    }
    if (!IsWindow(hwnd))
        return 0;
    auto dc = std::make_unique<DcObj>();
    dc->kind = DcKind::Window;
    // Only the window handle is stored. Target() looks the surface up at each call, so a surface
    // set, replaced or removed later takes effect in a context that is already open.
    dc->hwnd = hwnd;
    if (QWidget* w = WidgetOf(hwnd))
        dc->font = StockFontFor(w->font());
    return addDc(std::move(dc));
}

}  // namespace

namespace gdi_detail {

// Contexts live on the heap behind unique_ptr, so the pointer survives the creation of other
// contexts and ends with DeleteDC.
DcObj* Dc(HDC h)
{
    auto& t = dcTable().dcs;
    auto it = t.find(h);
    return it == t.end() ? nullptr : it->second.get();
}

QImage* Target(DcObj& dc)
{
    QImage* img = nullptr;
    switch (dc.kind) {
    case DcKind::Memory:
        if (BitmapObj* b = Bitmap(dc.bitmap))
            img = &b->image;
        break;
    case DcKind::Window:
        if (const Surface* s = surfaceOf(dc.hwnd)) {
            img = s->image;
        } else {
            // Made only when something draws: measuring needs no pixels.
            if (dc.scratch.isNull()) {
                QSize size(1, 1);
                // The size is taken once, at the first use of the scratch image. At least 1 x 1 is
                // needed, because a zero-sized QImage is null and would leave the context without
                // a target.
                if (QWidget* w = WidgetOf(dc.hwnd))
                    size = w->size().expandedTo(QSize(1, 1));
                dc.scratch = QImage(size, QImage::Format_RGB32);
                dc.scratch.fill(kWhite);
            }
            img = &dc.scratch;
        }
        break;
    case DcKind::Image:
    case DcKind::Screen:
        img = dc.surface;
        break;
    }
    if (!img || img->isNull())
        return nullptr;
    ensureFormat(*img);
    return img;
}

bool TargetMono(DcObj& dc)
{
    if (dc.kind != DcKind::Memory)
        return false;
    const BitmapObj* b = Bitmap(dc.bitmap);
    return b && b->mono;
}

QRegion DrawableRegion(DcObj& dc, const QRect& area)
{
    QImage* img = Target(dc);
    if (!img || area.isEmpty())
        return {};
    QRegion r(area.intersected(img->rect()));
    // The clip region is empty until the first ExcludeClipRect, so applying it without this test
    // would forbid all drawing.
    if (dc.clipped)
        r &= dc.clip;
    return r;
}

// Call it after the pixels are written and any painter on the image has ended. The rectangle
// reported is cut to the image but not to the clip region, so it can be larger than what really
// changed.
void Finish(DcObj& dc, const QRect& area, bool painted)
{
    QImage* img = Target(dc);
    if (!img || area.isEmpty())
        return;
    const QRect changed = area.intersected(img->rect());
    if (changed.isEmpty())
        return;
    // Painters can leave greys or colours behind through blending. Callers that already stored
    // pure black or white pass false and save this pass.
    if (painted && TargetMono(dc)) {
        for (int y = changed.top(); y <= changed.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img->scanLine(y));
            for (int x = changed.left(); x <= changed.right(); ++x)
                line[x] = MonoOf(line[x]);
        }
    }
    switch (dc.kind) {
    case DcKind::Window:
        if (const Surface* s = surfaceOf(dc.hwnd)) {
            if (s->changed)
                s->changed(changed);
            else if (QWidget* w = WidgetOf(dc.hwnd))
                w->update(changed);
        }
        break;
    case DcKind::Image:
        if (dc.changed)
            dc.changed(changed);
        break;
    default:
        break;
    }
}

}  // namespace gdi_detail

// The given context is only checked for existence; nothing is copied from it. The new one starts
// on the monochrome stock bitmap, whatever the other draws on.
HDC CreateCompatibleDC(HDC hdc)
{
    if (hdc && !Dc(hdc))
        return 0;
    auto dc = std::make_unique<DcObj>();
    dc->kind = DcKind::Memory;
    return addDc(std::move(dc));
}

BOOL DeleteDC(HDC hdc)
{
    DcObj* dc = Dc(hdc);
    if (!dc)
        return FALSE;
    // The holds go back before the erase, which destroys the DcObj that names them. The objects
    // themselves stay, and the caller may delete them afterwards.
    letGo(dc->bitmap);
    letGo(dc->brush);
    letGo(dc->font);
    dcTable().dcs.erase(hdc);
    return TRUE;
}

void SetWindowSurface(HWND hwnd, QImage* surface, SurfaceChanged changed)
{
    auto& s = dcTable().surfaces;
    if (!surface) {
        s.remove(hwnd);
        return;
    }
    // A second call for the same window replaces both the image and the callback.
    s.insert(hwnd, Surface{surface, std::move(changed)});
}

QImage* WindowSurface(HWND hwnd)
{
    const Surface* s = surfaceOf(hwnd);
    return s ? s->image : nullptr;
}

HDC GetDC(HWND hwnd) { return windowDc(hwnd); }
HDC GetWindowDC(HWND hwnd) { return windowDc(hwnd); }

// The window argument is ignored; the kind of the context alone decides.
int ReleaseDC(HWND, HDC hdc)
{
    DcObj* dc = Dc(hdc);
    if (!dc || (dc->kind != DcKind::Window && dc->kind != DcKind::Screen))
        return 0;
    DeleteDC(hdc);
    return 1;
}

HDC CreateImageDC(QImage* image, SurfaceChanged changed)
{
    if (!image)
        return 0;
    auto dc = std::make_unique<DcObj>();
    dc->kind = DcKind::Image;
    dc->surface = image;
    dc->changed = std::move(changed);
    return addDc(std::move(dc));
}

QImage* DcImage(HDC hdc)
{
    DcObj* dc = Dc(hdc);
    return dc ? Target(*dc) : nullptr;
}

// Made at the first call and then kept, so its size and background stay as they were at that
// moment. Without a primary screen it is 1024 x 768.
QImage& ScreenImage()
{
    static QImage screen;
    if (screen.isNull()) {
        QSize size(1024, 768);
        if (QScreen* s = QGuiApplication::primaryScreen())
            size = s->size().expandedTo(QSize(1, 1));
        screen = QImage(size, QImage::Format_RGB32);
        screen.fill(ToRgb(GetSysColor(COLOR_DESKTOP)));
    }
    return screen;
}

// Finds the slot that fits the object's type, moves the hold from the old object to the new one
// and answers the old handle, so that the caller can put it back before deleting its own. Icons
// have no slot and are refused.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    DcObj* dc = Dc(hdc);
    GdiObject* o = Object(object);
    if (!dc || !o)
        return 0;
    HGDIOBJ* slot = nullptr;
    if (auto* b = std::get_if<BitmapObj>(&o->data)) {
        if (dc->kind != DcKind::Memory)
            return 0;
        // Must come before the selectedIn test, which would otherwise refuse the context's own
        // bitmap.
        if (dc->bitmap == object)
            return object;
        if (!o->stock && b->selectedIn)
            return 0;
        slot = &dc->bitmap;
    } else if (std::holds_alternative<BrushObj>(o->data)) {
        slot = &dc->brush;
    } else if (std::holds_alternative<FontObj>(o->data)) {
        slot = &dc->font;
    } else {
        return 0;
    }
    const HGDIOBJ previous = *slot;
    if (previous == object)
        return previous;
    letGo(previous);
    *slot = object;
    hold(object, hdc);
    return previous;
}

HGDIOBJ GetCurrentObject(HDC hdc, int objectType)
{
    DcObj* dc = Dc(hdc);
    if (!dc)
        return 0;
    switch (objectType) {
    case OBJ_BITMAP: return dc->bitmap;
    case OBJ_BRUSH: return dc->brush;
    case OBJ_FONT: return dc->font;
    default: return 0;
    }
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    DcObj* dc = Dc(hdc);
    if (!dc)
        return CLR_INVALID;
    const COLORREF old = dc->textColor;
    // Only the three colour bytes are kept: 0x02FF0000 is stored as 0xFF0000.
    dc->textColor = color & 0xFFFFFF;
    return old;
}

COLORREF GetTextColor(HDC hdc)
{
    DcObj* dc = Dc(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    DcObj* dc = Dc(hdc);
    if (!dc)
        return CLR_INVALID;
    const COLORREF old = dc->bkColor;
    dc->bkColor = color & 0xFFFFFF;
    return old;
}

// 0 is free to mean failure because the two valid modes are 1 and 2.
int SetBkMode(HDC hdc, int mode)
{
    DcObj* dc = Dc(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    DcObj* dc = Dc(hdc);
    // The one-pixel region is empty for a missing image, a point outside it or a clipped point, so
    // Target() below cannot be null.
    if (!dc || !DrawableRegion(*dc, QRect(x, y, 1, 1)).contains(QPoint(x, y)))
        return CLR_INVALID;
    QImage* img = Target(*dc);
    QRgb p = ToRgb(color);
    if (TargetMono(*dc))
        p = MonoOf(p);
    reinterpret_cast<QRgb*>(img->scanLine(y))[x] = p;
    Finish(*dc, QRect(x, y, 1, 1), false);
    return ToColorRef(p);
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    DcObj* dc = Dc(hdc);
    if (!dc || !DrawableRegion(*dc, QRect(x, y, 1, 1)).contains(QPoint(x, y)))
        return CLR_INVALID;
    const QImage* img = Target(*dc);
    return ToColorRef(reinterpret_cast<const QRgb*>(img->constScanLine(y))[x]);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DcObj* dc = Dc(hdc);
    if (!dc)
        return RGN_ERROR;
    if (!dc->clipped) {
        // Everything a target can hold, so a later larger bitmap is covered too.
        dc->clip = QRegion(-0x100000, -0x100000, 0x200000, 0x200000);
        dc->clipped = true;
    }
    if (right > left && bottom > top)
        dc->clip -= QRegion(left, top, right - left, bottom - top);
    QImage* img = Target(*dc);
    // The answer describes what remains visible on the image. On a 100 x 100 image, excluding (0,
    // 0, 100, 50) leaves one rectangle, SIMPLEREGION; excluding (40, 40, 60, 60) instead leaves a
    // frame of several, COMPLEXREGION.
    const QRegion visible = img ? dc->clip & QRegion(img->rect()) : dc->clip;
    if (visible.isEmpty())
        return NULLREGION;
    return visible.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL RectVisible(HDC hdc, const RECT& rect)
{
    DcObj* dc = Dc(hdc);
    if (!dc)
        return FALSE;
    return DrawableRegion(*dc, ToQRect(rect)).isEmpty() ? FALSE : TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    DcObj* dc = Dc(hdc);
    if (!dc)
        return 0;
    const QImage* img = Target(*dc);
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return img ? img->width() : 0;
    case VERTRES: return img ? img->height() : 0;
    case BITSPIXEL: return TargetMono(*dc) ? 1 : 32;
    case PLANES: return 1;
    default: return 0;
    }
}
