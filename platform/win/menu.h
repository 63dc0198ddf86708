#pragma once

#include <QString>

#include <cstdint>

#include "platform/win/gdi_types.h"
#include "platform/win/window.h"

// Menu objects: a menu is a handle to an ordered list of item records (type,
// state, id, data word, caption, sub-menu, check-mark bitmaps). A window's menu
// bar and its pop-up menus are such menus; a subclass of the owner window can
// read and rewrite every record while a menu is open.

using HMENU = intptr_t;

// Item types (fType).
constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_BITMAP = 0x0004;
constexpr UINT MFT_MENUBARBREAK = 0x0020;
constexpr UINT MFT_MENUBREAK = 0x0040;
constexpr UINT MFT_OWNERDRAW = 0x0100;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MFT_SEPARATOR = 0x0800;
constexpr UINT MFT_RIGHTORDER = 0x2000;
constexpr UINT MFT_RIGHTJUSTIFY = 0x4000;

// Item states (fState).
constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = 0x0003;
constexpr UINT MFS_CHECKED = 0x0008;
constexpr UINT MFS_HILITE = 0x0080;
constexpr UINT MFS_DEFAULT = 0x1000;

// Which members of MENUITEMINFO a call reads or writes.
constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_CHECKMARKS = 0x0008;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_FTYPE = 0x0100;

// Flags of AppendMenu, EnableMenuItem, CheckMenuItem and WM_MENUSELECT.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_MOUSESELECT = 0x8000;

// Command ids from here on belong to the window menu's system commands.
constexpr UINT SC_FIRST = 0xF000;

// One item record as GetMenuItemInfo reads it and SetMenuItemInfo writes it; only
// the members named in fMask take part. The caption is dwTypeData (for
// MFT_STRING items, with MIIM_TYPE or MIIM_STRING). On a read, cch is the room
// of the caller's buffer in characters including the terminating NUL (0: no
// limit); the caption is cut to cch - 1 characters and cch becomes the number
// of characters returned.
struct MENUITEMINFO {
    UINT cbSize = 44;
    UINT fMask = 0;
    UINT fType = 0;
    UINT fState = 0;
    UINT wID = 0;
    HMENU hSubMenu = 0;
    HBITMAP hbmpChecked = 0;
    HBITMAP hbmpUnchecked = 0;
    uint32_t dwItemData = 0;
    QString dwTypeData;
    UINT cch = 0;
};

HMENU CreateMenu();        // a menu bar
HMENU CreatePopupMenu();
bool IsMenu(HMENU menu);
// Destroys the menu and, recursively, every sub-menu its items open.
bool DestroyMenu(HMENU menu);

// Adds an item at the end: MF_STRING with its caption, MF_SEPARATOR, or MF_POPUP
// (idNewItem is then the sub-menu's handle); MF_GRAYED, MF_CHECKED and
// MF_OWNERDRAW set the matching state and type.
bool AppendMenu(HMENU menu, UINT flags, uintptr_t idNewItem, const QString& caption = {});
// Inserts before the item at position `item` (a position at or past the end
// appends) or before the item with that command id.
bool InsertMenuItem(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO& info);
// Takes an item out of the menu; DeleteMenu also destroys the sub-menu it opens.
bool RemoveMenu(HMENU menu, UINT item, UINT flags);
bool DeleteMenu(HMENU menu, UINT item, UINT flags);

// -1 for a handle that is not a menu.
int GetMenuItemCount(HMENU menu);
// By position, or by command id; an id is looked for in the menu and then,
// depth first, in every sub-menu its items open.
bool GetMenuItemInfo(HMENU menu, UINT item, bool byPosition, MENUITEMINFO* info);
bool SetMenuItemInfo(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO* info);
// The command id at a position; -1 (as UINT) for an item that opens a sub-menu
// or a position outside the menu.
UINT GetMenuItemID(HMENU menu, int pos);
HMENU GetSubMenu(HMENU menu, int pos);
// The previous state (MF_GRAYED/MF_DISABLED or MF_CHECKED bits), -1 when the
// item does not exist. flags: MF_BYPOSITION or MF_BYCOMMAND plus the new state.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
int CheckMenuItem(HMENU menu, UINT item, UINT flags);

// The menu bar of a window (0 when it has none).
HMENU GetMenu(HWND hwnd);
bool SetMenu(HWND hwnd, HMENU menu);

// Counts of live menus, for leak checks in tests.
int LiveMenuCount();
