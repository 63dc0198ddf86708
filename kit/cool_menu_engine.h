#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "kit/menu_state.h"
#include "platform/win/gdi_types.h"
#include "platform/win/menu.h"
#include "platform/win/menu_popup.h"
#include "platform/win/window.h"

// The menu engine's own procedures and state, shared by its files (the
// conversion and messages in cool_menu.cpp, measuring and drawing in
// cool_menu_draw.cpp) and open to the engine's tests. The rest of the
// program uses only InstallCoolMenu and RemoveCoolMenu (cool_menu.h).
namespace mCoolMenu {

// One set for all installed windows.
struct EngineState {
    std::unique_ptr<KeyedObjects<WndCoolMenu>> windows;   // under the handle's decimal text
    std::unique_ptr<CMyItemDatas> items;                   // under the item number's decimal text
    int iconSize = 16;
    HFONT glyphFont = 0;        // "Marlett", 13 pixels
    HBITMAP checkBoxes = 0;     // OBM_CHECKBOXES in its colours
    HBITMAP buttonCorners = 0;  // OBM_BTNCORNERS, monochrome
};
EngineState& Engine();

// The installed window's state; a window that is not installed raises 5
// (91 when nothing is installed at all).
WndCoolMenu& WindowState(HWND hWnd);
// The record of a converted item; raises 91 when there is none.
CMyItemData& ItemRecord(uint32_t itemNumber);

// Words of a message, as 16-bit signed values widened with their sign.
inline int16_t HiWord(uintptr_t value) { return int16_t(uint16_t((value >> 16) & 0xFFFF)); }
inline int16_t LoWord(uintptr_t value) { return int16_t(uint16_t(value & 0xFFFF)); }

// The window procedure of every installed window.
LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Converts (bConvert) or restores every item of one menu.
void ConvertMenu(HWND hWnd, HMENU hMenu, int iPos, bool bSysMenu, bool bConvert, bool bMainMenu);
void OnInitMenuPopup(HWND hWnd, HMENU hMenu, int iPos, bool bSysMenu);
// The 0-based image for a help text: the first image whose tag and the key
// agree over the shorter of their lengths, ignoring case; -1 for none.
int16_t GetButtonIndex(HWND hWnd, const QString& sKey);
void OnMenuSelect(HWND hWnd, int item, int flags, HMENU hMenu);
int32_t OnMenuChar(int character, int flags, HMENU hMenu);
bool HotTrackMenuBar(HWND hWnd, LPARAM point, int hitCode);

// Measuring and drawing.
HFONT GetMenuFont(HWND hWnd, bool bRecreate);
HFONT GetMenuFontSep(HWND hWnd);
bool OnMeasureItem(HWND hWnd, MEASUREITEMSTRUCT* measure);
bool OnDrawItem(HWND hWnd, DRAWITEMSTRUCT* draw);
bool Draw3DMark(HWND hWnd, HDC hdc, const RECT& cell, bool bChecked, bool bSelected, bool bGrayed,
                HBITMAP checkBitmap, bool bAsCheck);
void DrawMenuText(HWND hWnd, HDC hdc, const RECT& rect, const QString& text, COLORREF color, bool bPopup,
                  bool bRightToLeft);
void DrawMarlettGlyph(HDC hdc, const QString& glyph, COLORREF color, const RECT& rect, UINT format);
void FillRectColor(HDC hdc, const RECT& rect, COLORREF color);
RECT OffsetRc(const RECT& rect, int dx, int dy);

// Deletes the shared drawing objects and marks them absent.
void DeleteSharedObjects();

}  // namespace mCoolMenu
