#pragma once

#include "platform/win/gdi_types.h"

// Raster operations: every ternary code works, on exact pixel values, as the
// bitwise function of pattern (the context's brush), source and destination.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Copies a rectangle between contexts through a raster operation. Between
// depths: a colour source becomes monochrome with its pixels equal to the
// source context's background colour white (1) and all others black (0); a
// monochrome source on a colour target shows its 1 bits in the target's
// background colour and its 0 bits in the target's text colour. The source may
// be 0 for operations that do not read it. Pixels outside the source image
// or the target's clipping region are left alone.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);

// A raster operation of the selected brush with the destination only
// (PATCOPY, DSTINVERT, ...); a negative width or height extends the other way.
// A hollow brush leaves the destination alone for operations that use it.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);

// Fills the rectangle (right and bottom excluded) with a brush as PATCOPY does.
int FillRect(HDC hdc, const RECT& rect, HBRUSH brush);

// The colour the context can show nearest to the one given: the colour itself
// on colour targets, black or white on monochrome ones.
COLORREF GetNearestColor(HDC hdc, COLORREF color);
