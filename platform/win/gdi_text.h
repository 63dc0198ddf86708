#pragma once

#include "platform/win/gdi_types.h"

// Text in the context's font, text colour and background mode (OPAQUE fills
// each line's cell with the background colour first).

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;

// Draws the first `count` characters (-1: all) in the rectangle and answers
// the text's height; with DT_VCENTER or DT_BOTTOM on a single line, the offset
// from the rectangle's top to the bottom of the text. Without DT_SINGLELINE
// the text breaks at CR LF, CR and LF (and at spaces to fit the width with
// DT_WORDBREAK). Unless DT_NOPREFIX: "&x" shows x underlined, "&&" shows "&".
// A Tab counts as one space. DT_CALCRECT draws nothing and sets the
// rectangle's right and bottom to the text's extent from its left and top;
// an empty text measures 0 by 0. The ellipsis flags shorten a line that is
// wider than the rectangle to what fits followed by "...". Drawing is clipped
// to the rectangle unless DT_NOCLIP.
int DrawText(HDC hdc, const QString& text, int count, RECT& rect, UINT format);
int DrawText(HDC hdc, const QString& text, RECT& rect, UINT format);

// Text with its cell's top-left corner at (x, y), without prefix processing.
BOOL TextOut(HDC hdc, int x, int y, const QString& text);
// Width and height (the font's cell height) of one line of text.
BOOL GetTextExtentPoint32(HDC hdc, const QString& text, SIZE& size);

// The selected font's metrics and face name (as the font was asked for; the
// face actually used when none was named).
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC& metrics);
QString GetTextFace(HDC hdc);
