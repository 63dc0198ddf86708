#pragma once

#include <QFont>
#include <QImage>

#include "platform/win/gdi_types.h"

// Drawing objects: bitmaps, brushes, fonts and icons. Each lives in the
// layer's table until DeleteObject (DestroyIcon for icons); an object that is
// still selected into a device context is not deleted (DeleteObject answers
// FALSE). Stock objects ignore DeleteObject.

// Bitmaps. A bitmap compatible with a device context takes the colour depth
// of the bitmap selected there: monochrome for a fresh memory context, colour
// for a window, the screen or a context over an image. Colour pixels start
// black, monochrome ones black as well.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// bitsPerPixel 1: monochrome rows, each padded to a multiple of 16 bits, most
// significant bit first, 1 = white; 32: 0x00RRGGBB words. bits may be null.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A colour bitmap holding a copy of the image (alpha dropped).
HBITMAP CreateBitmapFromImage(const QImage& image);
// A copy of the bitmap's pixels (monochrome as black and white); null image
// for a handle that is not a bitmap.
QImage BitmapImage(HBITMAP bitmap);
// The bitmap's own pixels, for the layer's neighbours that keep a bitmap in
// step with a picture; null for a handle that is not a bitmap.
QImage* BitmapPixels(HBITMAP bitmap);
bool IsMonochromeBitmap(HBITMAP bitmap);

// Brushes. A pattern brush copies its bitmap; a monochrome pattern is drawn in
// the context's text colour (0 bits) and background colour (1 bits).
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH& brush);
// The stock brush of a system colour; 0 for an index outside the palette.
HBRUSH GetSysColorBrush(int index);

// Fonts. "Marlett" with any character set is the layer's glyph font (check
// mark "a", bullet "h", arrows "3" left / "4" right, drawn as shapes in a
// square cell of the font's height); "Small Fonts" is a small sans face.
HFONT CreateFontIndirect(const LOGFONT& font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, const QString& face);
// A font for a Qt font (size in pixels as the character height).
HFONT CreateFontFromQFont(const QFont& font);
LOGFONT LogFontFromQFont(const QFont& font);

// Icons: an image with its alpha, drawn at its natural size.
HICON CreateIconFromImage(const QImage& image);
BOOL DestroyIcon(HICON icon);
QImage IconImage(HICON icon);

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;
HGDIOBJ GetStockObject(int index);

BOOL DeleteObject(HGDIOBJ object);

// Object descriptions; each answers the size of the record filled, 0 when the
// handle is not an object of that kind.
int GetObject(HGDIOBJ object, BITMAP& out);
int GetObject(HGDIOBJ object, LOGFONT& out);
int GetObject(HGDIOBJ object, LOGBRUSH& out);

constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_DC = 3;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_BITMAP = 7;
constexpr int OBJ_MEMDC = 10;
// The kind of a live handle (OBJ_*), 0 for none; icons answer 0 too.
int GetObjectType(HGDIOBJ object);
