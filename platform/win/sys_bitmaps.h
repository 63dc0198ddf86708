#pragma once

#include "platform/win/gdi_types.h"

// The system bitmaps the program uses, drawn by the layer in the system
// colours of the moment.
//
// OBM_CHECKBOXES: 52 x 39, cells of 13 x 13. Columns at x 0, 13, 26, 39:
// unchecked, checked, unchecked on the button face (pushed or greyed), checked
// on the button face. Row 0 (y 0) check boxes, row 1 (y 13) radio buttons,
// row 2 (y 26) greyed check marks. A radio button is a 12 x 12 circle whose
// surroundings are white.
// OBM_BTNCORNERS: 13 x 13 monochrome mask, black inside that circle and white
// around it, so that MERGEPAINT of the mask and then SRCAND of a radio image
// puts the round button on any background.
constexpr int OBM_BTNCORNERS = 32758;
constexpr int OBM_CHECKBOXES = 32759;

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_MONOCHROME = 0x0001;

// A new bitmap (the caller deletes it) for a system bitmap id with instance 0;
// 0 for anything else. LR_MONOCHROME gives the nearer of black and white for
// each pixel; cx and cy are ignored.
HGDIOBJ LoadImage(HINSTANCE instance, int id, UINT type, int cx, int cy, UINT flags);
HBITMAP LoadBitmap(HINSTANCE instance, int id);
