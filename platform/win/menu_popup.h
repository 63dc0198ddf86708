#pragma once

#include "platform/win/gdi_types.h"
#include "platform/win/menu.h"

// Showing a menu as a pop-up: TrackPopupMenu runs the menu loop in the layer's
// own pop-up window and talks to the owner window through its procedure chain:
//   WM_ENTERMENULOOP, then for each pop-up that opens WM_INITMENUPOPUP (wParam
//   the menu, lParam MAKELPARAM(position of the opening item, 0)) and
//   WM_MEASUREITEM for its owner-drawn items; WM_DRAWITEM whenever an
//   owner-drawn item is painted; WM_MENUSELECT (MAKELONG(id, or the position of
//   an item that opens a sub-menu, flags), menu) when an item is highlighted;
//   WM_MENUCHAR (MAKELONG(character, MF_POPUP), menu) for a typed key that is
//   no plain item's mnemonic; at the end WM_MENUSELECT (MAKELONG(0, 0xFFFF), 0)
//   and WM_EXITMENULOOP. The highlighted item carries MFS_HILITE in its record.

constexpr UINT WM_ENTERMENULOOP = 0x0211;

// TrackPopupMenu flags.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// WM_MENUCHAR answers (high word of the result; low word the item's position).
constexpr LRESULT MNC_IGNORE = 0;
constexpr LRESULT MNC_CLOSE = 1;
constexpr LRESULT MNC_EXECUTE = 2;
constexpr LRESULT MNC_SELECT = 3;

// Owner-drawn items.
constexpr UINT ODT_MENU = 1;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;

// Passed by address in lParam of WM_MEASUREITEM; the owner fills in the size.
struct MEASUREITEMSTRUCT {
    UINT CtlType = ODT_MENU;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    uint32_t itemData = 0;
};

// Passed by address in lParam of WM_DRAWITEM. hDC is a device context over the
// item's own picture: rcItem starts at (0, 0) and has the item's size.
struct DRAWITEMSTRUCT {
    UINT CtlType = ODT_MENU;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    HMENU hwndItem = 0;   // the menu the item belongs to
    HDC hDC = 0;
    RECT rcItem{};
    uint32_t itemData = 0;
};

// Shows the menu at (x, y) in screen pixels and returns when it has closed.
// With TPM_RETURNCMD the result is the chosen command id (0 for none);
// otherwise the chosen item is sent to the owner as WM_COMMAND before the call
// returns, and the result is nonzero when an item was chosen. TPM_RIGHTBUTTON
// lets the right button choose items as well.
int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignore = nullptr);
// Ends the menu loop that is running (as Esc on the outermost pop-up does).
bool EndMenu();
// Whether a menu loop is running.
bool IsMenuLoopActive();

// Screen rectangle of an item of a menu on screen; false when the menu is not
// shown (a window's menu bar is never shown: its pop-ups are the only menus).
bool GetMenuItemRect(HWND hwnd, HMENU menu, UINT pos, RECT* rect);
// Position of the item of a shown menu under a point in screen pixels; -1 none.
int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT pt);

// The pop-up window of the menu on top, while a loop runs (for tests).
class QWidget;
QWidget* ActivePopupMenuWidget();
