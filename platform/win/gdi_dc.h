#pragma once

#include <QImage>
#include <QRect>

#include <functional>

#include "platform/win/gdi_types.h"

// Device contexts. A context draws on a QImage: the bitmap selected into a
// memory context, a window's surface, any image a caller hands over, or the
// layer's screen image. Coordinates are the image's pixels.
//
// A context starts with the text colour black, the background colour white,
// the background mode OPAQUE, the white stock brush and the default font (a
// window's context: the window widget's font); a memory context starts with a
// 1 x 1 monochrome bitmap selected.

// Memory contexts (hdc may be 0 for the screen).
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);

// Window surfaces. The forms layer gives a window (a picture box, a user
// control, a form) the image it shows; GetDC/GetWindowDC then draw on it, and
// after each drawing call `changed` is told the rectangle that changed (without
// one, the window's widget is asked to repaint). The image must stay alive
// until the surface is removed; it may be replaced in place (resized) between
// drawing calls. Passing a null image removes the surface.
using SurfaceChanged = std::function<void(const QRect&)>;
void SetWindowSurface(HWND hwnd, QImage* surface, SurfaceChanged changed = {});
QImage* WindowSurface(HWND hwnd);

// A fresh context on the window's surface (hwnd 0: the screen image); a
// window without a surface gets a scratch image of its size, good for
// measuring text. Release it with ReleaseDC. 0 for a handle that is not a
// window.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
// Ends a context from GetDC/GetWindowDC and answers 1; any other context
// (a memory context, a context over an image) stays as it is and 0 comes back.
int ReleaseDC(HWND hwnd, HDC hdc);

// A lasting context over a caller's image, for a control's own drawing surface
// or a pop-up menu item's image: it keeps its state (colours, font, clipping)
// until DeleteDC, and ReleaseDC leaves it alone. The image must outlive it.
HDC CreateImageDC(QImage* image, SurfaceChanged changed = {});

// The image a context draws on (a memory context's selected bitmap), or null.
QImage* DcImage(HDC hdc);

// The screen: an image of the primary screen's size that the layer keeps, so
// that drawing "on the screen" (inverted bars, hot-tracking frames) works and
// can be looked at. Drawing there is not seen by the user.
QImage& ScreenImage();

// Selects a bitmap (memory contexts only, and only one context at a time), a
// brush or a font; answers the object it replaces, 0 on failure.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC hdc, int objectType);   // OBJ_BITMAP, OBJ_BRUSH, OBJ_FONT

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Each setter answers the previous value; CLR_INVALID (0 for the mode) when
// the context does not exist.
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
int SetBkMode(HDC hdc, int mode);

// A monochrome target stores the nearer of black and white. SetPixel answers
// the colour stored, GetPixel the colour there; CLR_INVALID outside the image
// or the clipping region.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);

// Clipping: drawing leaves the excluded rectangles alone.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
// Whether any part of the rectangle may still be drawn on.
BOOL RectVisible(HDC hdc, const RECT& rect);

constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// LOGPIXELSX/Y: 96; HORZRES/VERTRES: the target's size; BITSPIXEL 1 or 32.
int GetDeviceCaps(HDC hdc, int index);
