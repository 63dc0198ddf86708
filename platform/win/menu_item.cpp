#include "platform/win/menu_item.h"

#include <QCursor>
#include <QHash>

#include "platform/win/menu_popup.h"

namespace {

struct Registry {
    QHash<UINT, Menu*> byId;
    UINT next = 1;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// Hands out ids from 1 to 0xEFFF, then starts again at 1, passing over ids still in use. 0 never
// comes out, so PopupMenu can return it for "nothing chosen".
UINT allocateId(Menu* menu)
{
    auto& r = registry();
    for (;;) {
        const UINT id = r.next;
        r.next = r.next >= SC_FIRST - 1 ? 1 : r.next + 1;
        if (!r.byId.contains(id)) {
            r.byId.insert(id, menu);
            return id;
        }
    }
}

} // namespace

Menu::Menu(HWND owner, const QString& name, const QString& caption, bool visible)
    : name_(name), caption_(caption), visible_(visible), owner_(owner)
{
    id_ = allocateId(this);
    attach();
}

Menu::Menu(Menu& parent, const QString& name, const QString& caption, bool visible)
    : name_(name), caption_(caption), visible_(visible), parent_(&parent)
{
    id_ = allocateId(this);
    parent.addEntry(this);
    attach();
}

Menu::~Menu()
{
    // Entries leave before sub_ is destroyed: DestroyMenu is recursive and would otherwise take
    // along the pop-ups these entries still own. Clearing parent_ keeps an entry that outlives
    // this menu from reaching back into it.
    for (Menu* entry : entries_) {
        entry->detach();
        entry->parent_ = nullptr;
    }
    entries_.clear();
    detach();
    if (parent_)
        parent_->removeEntry(this);
    if (sub_)
        DestroyMenu(sub_);
    registry().byId.remove(id_);
}

Menu* Menu::FromId(UINT id)
{
    return registry().byId.value(id, nullptr);
}

HWND Menu::owner() const
{
    const Menu* m = this;
    while (m->parent_)
        m = m->parent_;
    return m->owner_;
}

void Menu::SetOwner(HWND owner)
{
    if (parent_ || owner == owner_)
        return;
    // detach() finds the old menu bar through owner_, so it has to run before the field changes.
    detach();
    owner_ = owner;
    attach();
}

HMENU Menu::parentMenu() const
{
    if (!attached_)
        return 0;
    return parent_ ? parent_->sub_ : GetMenu(owner_);
}

// With entries A, B and C of which B is hidden, C sits at 1; when B is shown again it also gets 1
// and is inserted ahead of C. A top-level menu goes to the end of the bar.
int Menu::position() const
{
    int pos = 0;
    if (!parent_)
        return GetMenuItemCount(GetMenu(owner_));
    for (const Menu* e : parent_->entries_) {
        if (e == this)
            break;
        if (e->attached_)
            ++pos;
    }
    return pos;
}

void Menu::attach()
{
    if (attached_)
        return;
    HMENU target = 0;
    if (parent_) {
        if (!visible_)
            return;
        // The pop-up is made when its first entry is shown. If the parent has no record yet,
        // writeRecord() does nothing and the parent's own attach() passes sub_ on later.
        if (!parent_->sub_) {
            parent_->sub_ = CreatePopupMenu();
            parent_->writeRecord();
        }
        target = parent_->sub_;
    } else {
        // Top-level menus keep their record whether shown or not (see the header).
        if (!IsWindow(owner_))
            return;
        target = GetMenu(owner_);
        if (!target) {
            target = CreateMenu();
            SetMenu(owner_, target);
        }
    }
    MENUITEMINFO info;
    info.fMask = MIIM_ID | MIIM_TYPE | MIIM_STATE | MIIM_SUBMENU;
    info.wID = id_;
    info.hSubMenu = sub_;
    const bool separator = caption_ == QLatin1String("-");
    info.fType = separator ? MFT_SEPARATOR : MFT_STRING;
    info.fState = (enabled_ ? 0 : MFS_GRAYED) | (checked_ ? MFS_CHECKED : 0);
    info.dwTypeData = separator ? QString() : caption_;
    const int pos = position();
    attached_ = InsertMenuItem(target, UINT(pos), true, info);
}

void Menu::detach()
{
    if (!attached_)
        return;
    // Read while attached_ is still true, since parentMenu() returns 0 afterwards.
    const HMENU from = parentMenu();
    attached_ = false;
    if (from) {
        // RemoveMenu leaves sub_ alive, so the entries below keep their records for a later
        // attach().
        RemoveMenu(from, id_, MF_BYCOMMAND);
        if (!parent_ && GetMenuItemCount(from) == 0) {
            SetMenu(owner_, 0);
            DestroyMenu(from);
        }
    }
}

void Menu::writeRecord()
{
    const HMENU in = parentMenu();
    if (!in)
        return;
    MENUITEMINFO info;
    info.fMask = MIIM_SUBMENU;
    info.hSubMenu = sub_;
    SetMenuItemInfo(in, id_, false, &info);
}

void Menu::addEntry(Menu* entry)
{
    entries_.push_back(entry);
}

void Menu::removeEntry(Menu* entry)
{
    std::erase(entries_, entry);
}

// The record wins because a subclass may have rewritten it. For an owner-drawn item or a separator
// the stored caption answers instead.
QString Menu::Caption() const
{
    if (const HMENU in = parentMenu()) {
        MENUITEMINFO info;
        info.fMask = MIIM_TYPE;
        if (GetMenuItemInfo(in, id_, false, &info) && !(info.fType & (MFT_OWNERDRAW | MFT_SEPARATOR)))
            return info.dwTypeData;
    }
    return caption_;
}

void Menu::SetCaption(const QString& caption)
{
    caption_ = caption;
    if (const HMENU in = parentMenu()) {
        MENUITEMINFO info;
        info.fMask = MIIM_TYPE;
        GetMenuItemInfo(in, id_, false, &info);
        if (info.fType & MFT_OWNERDRAW) {
            // Converted by a subclass while a menu is open: keep its type.
            info.fMask = MIIM_STRING;
        } else {
            info.fMask = MIIM_TYPE;
            info.fType = caption == QLatin1String("-") ? MFT_SEPARATOR : MFT_STRING;
        }
        info.dwTypeData = caption == QLatin1String("-") ? QString() : caption;
        SetMenuItemInfo(in, id_, false, &info);
    }
}

bool Menu::Enabled() const
{
    if (const HMENU in = parentMenu()) {
        MENUITEMINFO info;
        info.fMask = MIIM_STATE;
        if (GetMenuItemInfo(in, id_, false, &info))
            return !(info.fState & MFS_GRAYED);
    }
    return enabled_;
}

// The field is set even when there is no record; attach() later turns it into the new record's
// state.
void Menu::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (const HMENU in = parentMenu())
        EnableMenuItem(in, id_, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool Menu::Checked() const
{
    if (const HMENU in = parentMenu()) {
        MENUITEMINFO info;
        info.fMask = MIIM_STATE;
        if (GetMenuItemInfo(in, id_, false, &info))
            return info.fState & MFS_CHECKED;
    }
    return checked_;
}

void Menu::SetChecked(bool checked)
{
    checked_ = checked;
    if (const HMENU in = parentMenu())
        CheckMenuItem(in, id_, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void Menu::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    // What the record holds now is kept for when it comes back.
    enabled_ = Enabled();
    checked_ = Checked();
    caption_ = Caption();
    visible_ = visible;
    if (!parent_)
        return;
    if (visible)
        attach();
    else
        detach();
}

namespace {
ContextMenuPoint* gContextMenuPoint = nullptr;
}

ContextMenuPoint::ContextMenuPoint(int x, int y) : outer_(gContextMenuPoint), x_(x), y_(y)
{
    gContextMenuPoint = this;
}

ContextMenuPoint::~ContextMenuPoint()
{
    gContextMenuPoint = outer_;
}

UINT PopupMenu(HWND hwnd, Menu& menu)
{
    if (const ContextMenuPoint* p = gContextMenuPoint)
        return PopupMenu(hwnd, menu, p->x_, p->y_);
    const QPoint at = QCursor::pos();
    return PopupMenu(hwnd, menu, at.x(), at.y());
}

UINT PopupMenu(HWND hwnd, Menu& menu, int x, int y)
{
    if (!menu.subMenu() || GetMenuItemCount(menu.subMenu()) <= 0)
        return 0;
    const UINT id = UINT(TrackPopupMenu(menu.subMenu(), TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, 0, hwnd));
    // The menu loop is over by now, so Click can open another pop-up. An id that belongs to no
    // live Menu runs nothing but is still returned.
    if (id) {
        if (Menu* chosen = Menu::FromId(id); chosen && chosen->Click)
            chosen->Click();
    }
    return id;
}
