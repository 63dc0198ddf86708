#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "platform/win/menu.h"

// A menu of a form as the program declares it: a top-level menu of the
// window's menu bar, or an entry of another menu. Each one is backed by an item
// record in its parent's HMENU (command id, caption, state); an entry with
// entries of its own opens a pop-up HMENU holding theirs.
//
// Visible: an invisible entry has no record in its parent's menu (so positions
// count only the entries shown). A top-level menu keeps its record when it is
// made invisible: the window shows no menu bar of its own, and a subclass of
// the window finds the pop-ups' items by id through GetMenu.
//
// Declare the menus as members of the form, parents before their entries:
//   Menu mnuTreeviewContext{hWnd(), "mnuTreeviewContext", "Invisible Treeview Contextmenu"};
//   Menu mnuAddFolder{mnuTreeviewContext, "mnuAddFolder", "|Add a new folder|&New folder"};
class Menu {
public:
    // A top-level menu of the window's menu bar (created on first use); owner
    // may be 0 and be set later with SetOwner.
    Menu(HWND owner, const QString& name, const QString& caption, bool visible = true);
    // An entry of another menu, added after its entries so far.
    Menu(Menu& parent, const QString& name, const QString& caption, bool visible = true);
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    const QString& Name() const { return name_; }
    QString Caption() const;
    void SetCaption(const QString& caption);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Checked() const;
    void SetChecked(bool checked);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    // Raised when the entry is chosen (before the pop-up call returns).
    std::function<void()> Click;

    // For a top-level menu made with owner 0.
    void SetOwner(HWND owner);
    HWND owner() const;
    // The command id of the entry's record (unique among live menus, below 0xF000).
    UINT id() const { return id_; }
    // The pop-up holding the entries (0 while it has none).
    HMENU subMenu() const { return sub_; }
    // The menu that holds this entry's record (0 while it has none).
    HMENU parentMenu() const;
    Menu* parent() const { return parent_; }
    const std::vector<Menu*>& entries() const { return entries_; }

    // The live menu with this command id, or nullptr.
    static Menu* FromId(UINT id);

private:
    void attach();
    void detach();
    int position() const;   // among the parent's shown entries
    void writeRecord();
    void addEntry(Menu* entry);
    void removeEntry(Menu* entry);

    QString name_;
    QString caption_;
    bool enabled_ = true;
    bool checked_ = false;
    bool visible_ = true;
    HWND owner_ = 0;
    Menu* parent_ = nullptr;
    UINT id_ = 0;
    HMENU sub_ = 0;
    bool attached_ = false;
    std::vector<Menu*> entries_;
};

// Shows the menu's entries as a pop-up at the pointer (or at x, y in screen
// pixels), tracking the right button, for the window hwnd; the chosen entry's
// Click runs before the call returns. Returns the chosen command id, 0 for none.
UINT PopupMenu(HWND hwnd, Menu& menu);
UINT PopupMenu(HWND hwnd, Menu& menu, int x, int y);

// While one lives, "the pointer" for PopupMenu is this point in screen
// pixels: a context-menu key acts out a right click at the current item, and
// the menu opens there rather than wherever the mouse is.
class ContextMenuPoint {
public:
    ContextMenuPoint(int x, int y);
    ~ContextMenuPoint();
    ContextMenuPoint(const ContextMenuPoint&) = delete;
    ContextMenuPoint& operator=(const ContextMenuPoint&) = delete;

private:
    ContextMenuPoint* outer_;
    int x_;
    int y_;
    friend UINT PopupMenu(HWND hwnd, Menu& menu);
};
