/*
 * Models menus as records in one table, keyed by numeric handles that are looked up again on each
 * call. An item names its sub-menu by handle, so menus form a graph rather than owning one another
 * in memory. Items are reached by position in one menu or by command id through its sub-menus, and
 * MENUITEMINFO masks select the fields that are copied in or out. A second map ties windows to
 * their menu bars; DestroyMenu keeps both maps in step.
 */
#include "platform/win/menu.h"

#include <QHash>
#include <QList>

#include <functional>

namespace {

struct ItemRecord {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU subMenu = 0;
    uint32_t data = 0;
    QString text;
    HBITMAP checked = 0;
    HBITMAP unchecked = 0;
};

struct MenuRecord {
    bool bar = false;
    QList<ItemRecord> items;
};

// Handles only count up, so a destroyed menu's handle is not given out again and later lookups
// with it find nothing.
struct MenuTable {
    QHash<HMENU, MenuRecord> menus;
    QHash<HWND, HMENU> bars;
    HMENU next = 0x20000;
};

MenuTable& table()
{
    static MenuTable t;
    return t;
}

// The pointer goes into the hash, so it must not be kept across a call that creates or destroys a
// menu.
MenuRecord* find(HMENU menu)
{
    auto& t = table();
    auto it = t.menus.find(menu);
    return it == t.menus.end() ? nullptr : &it.value();
}

HMENU create(bool bar)
{
    auto& t = table();
    const HMENU h = t.next++;
    MenuRecord rec;
    rec.bar = bar;
    t.menus.insert(h, rec);
    return h;
}

// Finds an item by command id, depth first through the sub-menus. Menus are
// visited once each so that a menu reachable twice cannot loop.
ItemRecord* findById(HMENU menu, UINT id, QList<HMENU>& seen)
{
    if (seen.contains(menu))
        return nullptr;
    seen.append(menu);
    MenuRecord* m = find(menu);
    if (!m)
        return nullptr;
    // Plain items of this menu come first, then pop-ups and what lies below them, so a command
    // wins over a pop-up beside it with the same id.
    for (ItemRecord& item : m->items) {
        if (!item.subMenu && item.id == id)
            return &item;
    }
    for (ItemRecord& item : m->items) {
        if (item.subMenu) {
            if (item.id == id)
                return &item;
            if (ItemRecord* r = findById(item.subMenu, id, seen))
                return r;
        }
    }
    return nullptr;
}

ItemRecord* locate(HMENU menu, UINT item, bool byPosition)
{
    MenuRecord* m = find(menu);
    if (!m)
        return nullptr;
    if (byPosition)
        return item < UINT(m->items.size()) ? &m->items[int(item)] : nullptr;
    QList<HMENU> seen;
    return findById(menu, item, seen);
}

// The menu and position of an item found by id (for removal).
bool locateOwner(HMENU menu, UINT item, bool byPosition, HMENU& owner, int& pos)
{
    MenuRecord* m = find(menu);
    if (!m)
        return false;
    if (byPosition) {
        if (item >= UINT(m->items.size()))
            return false;
        owner = menu;
        pos = int(item);
        return true;
    }
    QList<HMENU> seen;
    std::function<bool(HMENU)> walk = [&](HMENU h) -> bool {
        if (seen.contains(h))
            return false;
        seen.append(h);
        MenuRecord* r = find(h);
        if (!r)
            return false;
        // Compares every item here, pop-ups included, before entering a sub-menu. The outputs are
        // written only on a match.
        for (int i = 0; i < r->items.size(); ++i) {
            if (r->items[i].id == item) {
                owner = h;
                pos = i;
                return true;
            }
        }
        for (const ItemRecord& it : r->items)
            if (it.subMenu && walk(it.subMenu))
                return true;
        return false;
    };
    return walk(menu);
}

// Grayed and disabled go together: an item is either usable or not.
UINT normalState(UINT state)
{
    // In Win32 MFS_GRAYED spans two bits, 1 and 2, so either one alone becomes 3.
    return (state & MFS_GRAYED) ? (state | MFS_GRAYED) : state;
}

// Writes just the fields whose mask bits are set; the rest keep their values, or the defaults in a
// new record.
void applyInfo(ItemRecord& rec, const MENUITEMINFO& info)
{
    if (info.fMask & MIIM_STATE)
        rec.state = normalState(info.fState);
    if (info.fMask & MIIM_ID)
        rec.id = info.wID;
    if (info.fMask & MIIM_SUBMENU)
        rec.subMenu = info.hSubMenu;
    if (info.fMask & MIIM_CHECKMARKS) {
        rec.checked = info.hbmpChecked;
        rec.unchecked = info.hbmpUnchecked;
    }
    if (info.fMask & (MIIM_TYPE | MIIM_FTYPE))
        rec.type = info.fType;
    // The caption goes with the type for string items; an owner-drawn or
    // separator item keeps the text it had, as a subclass that converts items
    // and back again expects to write the caption only when restoring.
    if ((info.fMask & MIIM_STRING) || ((info.fMask & MIIM_TYPE) && !(info.fType & (MFT_OWNERDRAW | MFT_SEPARATOR | MFT_BITMAP))))
        rec.text = info.dwTypeData;
    if (info.fMask & MIIM_DATA)
        rec.data = info.dwItemData;
}

} // namespace

HMENU CreateMenu() { return create(true); }
HMENU CreatePopupMenu() { return create(false); }

bool IsMenu(HMENU menu) { return find(menu) != nullptr; }

bool DestroyMenu(HMENU menu)
{
    auto& t = table();
    auto it = t.menus.find(menu);
    if (it == t.menus.end())
        return false;
    // The items are copied and the menu is erased before going down: the recursion changes the
    // same hash, and a menu that is reached again, even from itself, is then no longer found and
    // ends the descent.
    const QList<ItemRecord> items = it->items;
    t.menus.erase(it);
    for (auto b = t.bars.begin(); b != t.bars.end();) {
        if (b.value() == menu)
            b = t.bars.erase(b);
        else
            ++b;
    }
    for (const ItemRecord& item : items)
        if (item.subMenu)
            DestroyMenu(item.subMenu);
    return true;
}

bool AppendMenu(HMENU menu, UINT flags, uintptr_t idNewItem, const QString& caption)
{
    MENUITEMINFO info;
    info.fMask = MIIM_TYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.fType = flags & (MF_SEPARATOR | MF_OWNERDRAW);
    info.fState = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    // With MF_POPUP the id argument carries the sub-menu's handle, which must be live; otherwise
    // it is the command id.
    if (flags & MF_POPUP) {
        info.hSubMenu = HMENU(idNewItem);
        if (!IsMenu(info.hSubMenu))
            return false;
    } else {
        info.wID = UINT(idNewItem);
    }
    info.dwTypeData = (flags & MF_SEPARATOR) ? QString() : caption;
    MenuRecord* m = find(menu);
    if (!m)
        return false;
    return InsertMenuItem(menu, UINT(m->items.size()), true, info);
}

// By position, 1 in a three-item menu makes the new item index 1, and 9 appends it. By id, it goes
// before the match, in whichever sub-menu holds that; with no match it is appended to the given
// menu.
bool InsertMenuItem(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO& info)
{
    MenuRecord* m = find(menu);
    if (!m)
        return false;
    HMENU owner = menu;
    int pos = int(m->items.size());
    if (byPosition) {
        if (item < UINT(m->items.size()))
            pos = int(item);
    } else if (!locateOwner(menu, item, false, owner, pos)) {
        owner = menu;
        pos = int(m->items.size());
    }
    ItemRecord rec;
    applyInfo(rec, info);
    find(owner)->items.insert(pos, rec);
    return true;
}

// Only the item goes; its sub-menu stays live in the table and still has to be destroyed by its
// handle.
bool RemoveMenu(HMENU menu, UINT item, UINT flags)
{
    HMENU owner = 0;
    int pos = -1;
    if (!locateOwner(menu, item, flags & MF_BYPOSITION, owner, pos))
        return false;
    find(owner)->items.removeAt(pos);
    return true;
}

bool DeleteMenu(HMENU menu, UINT item, UINT flags)
{
    HMENU owner = 0;
    int pos = -1;
    if (!locateOwner(menu, item, flags & MF_BYPOSITION, owner, pos))
        return false;
    // The handle is read before its record is removed, and the sub-menu is destroyed last, so this
    // parent does not list a dead one meanwhile.
    const HMENU sub = find(owner)->items[pos].subMenu;
    find(owner)->items.removeAt(pos);
    if (sub)
        DestroyMenu(sub);
    return true;
}

int GetMenuItemCount(HMENU menu)
{
    MenuRecord* m = find(menu);
    return m ? int(m->items.size()) : -1;
}

bool GetMenuItemInfo(HMENU menu, UINT item, bool byPosition, MENUITEMINFO* info)
{
    if (!info)
        return false;
    const ItemRecord* rec = locate(menu, item, byPosition);
    if (!rec)
        return false;
    if (info->fMask & MIIM_STATE)
        info->fState = rec->state;
    if (info->fMask & MIIM_ID)
        info->wID = rec->id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = rec->subMenu;
    if (info->fMask & MIIM_CHECKMARKS) {
        info->hbmpChecked = rec->checked;
        info->hbmpUnchecked = rec->unchecked;
    }
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE))
        info->fType = rec->type;
    if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
        // Owner-drawn, separator and bitmap items report no text although the record may still
        // hold a caption.
        const bool hasText = !(rec->type & (MFT_OWNERDRAW | MFT_SEPARATOR | MFT_BITMAP));
        QString text = hasText ? rec->text : QString();
        // cch counts a terminator, as a Windows buffer size does: 5 turns "Open file" into "Open"
        // and comes back as 4. Zero sets no limit, so reset cch before using the structure for
        // another item.
        if (info->cch > 0 && UINT(text.size()) > info->cch - 1)
            text.truncate(int(info->cch - 1));
        info->dwTypeData = text;
        info->cch = UINT(text.size());
    }
    if (info->fMask & MIIM_DATA)
        info->dwItemData = rec->data;
    return true;
}

bool SetMenuItemInfo(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO* info)
{
    if (!info)
        return false;
    ItemRecord* rec = locate(menu, item, byPosition);
    if (!rec)
        return false;
    applyInfo(*rec, *info);
    return true;
}

UINT GetMenuItemID(HMENU menu, int pos)
{
    if (pos < 0)
        return UINT(-1);
    const ItemRecord* rec = locate(menu, UINT(pos), true);
    if (!rec || rec->subMenu)
        return UINT(-1);
    return rec->id;
}

HMENU GetSubMenu(HMENU menu, int pos)
{
    if (pos < 0)
        return 0;
    const ItemRecord* rec = locate(menu, UINT(pos), true);
    return rec ? rec->subMenu : 0;
}

// Answers the earlier grayed bits, 0 for a usable item, or -1 if none is found. Flags with neither
// bit enable the item; its check mark is untouched.
int EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    ItemRecord* rec = locate(menu, item, flags & MF_BYPOSITION);
    if (!rec)
        return -1;
    const int prev = int(rec->state & MFS_GRAYED);
    rec->state = normalState((rec->state & ~MFS_GRAYED) | (flags & (MF_GRAYED | MF_DISABLED)));
    return prev;
}

int CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    ItemRecord* rec = locate(menu, item, flags & MF_BYPOSITION);
    if (!rec)
        return -1;
    const int prev = int(rec->state & MFS_CHECKED);
    rec->state = (rec->state & ~MFS_CHECKED) | (flags & MF_CHECKED);
    return prev;
}

HMENU GetMenu(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return 0;
    const HMENU h = table().bars.value(hwnd, 0);
    return IsMenu(h) ? h : 0;
}

bool SetMenu(HWND hwnd, HMENU menu)
{
    // Zero is accepted and takes the bar off; the menu itself stays live.
    if (!IsWindow(hwnd) || (menu && !IsMenu(menu)))
        return false;
    if (menu)
        table().bars.insert(hwnd, menu);
    else
        table().bars.remove(hwnd);
    return true;
}

// Counts sub-menus too, also those detached by RemoveMenu.
int LiveMenuCount()
{
    return int(table().menus.size());
}
