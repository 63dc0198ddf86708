#pragma once

#include "platform/win/gdi_types.h"

// The system colours: a fixed classic palette, the same on every machine, so
// that drawings come out pixel for pixel alike.
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;
constexpr int COLOR_MAX_INDEX = 30;

// The colour of a system colour index; 0 for an index outside the palette.
COLORREF GetSysColor(int index);

// OLE colours: 0x00bbggrr is a plain colour, 0x800000nn the system colour nn,
// 0x02bbggrr a palette-relative colour (taken as plain); 0x01000nnn, a palette
// index, needs a palette (none exist here). Anything else is refused.
using OLE_COLOR = uint32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
constexpr OLE_COLOR OLE_SYSCOLOR_FLAG = 0x80000000;

// Writes the RGB value into *rgb (when not null) and answers S_OK, or
// E_INVALIDARG leaving *rgb alone.
HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE palette, COLORREF* rgb);
// The same as one call: the RGB value, or CLR_INVALID (-1) when the colour
// cannot be translated.
COLORREF TranslateOleColor(OLE_COLOR color);
