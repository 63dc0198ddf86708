/*
 * Builds small menus through the Win32-style calls and checks the records behind the handles, with
 * no pop-up shown. Four tests start from a fresh MenuTree, change or read entries by position or
 * by id, and read them back through MENUITEMINFO, where fMask picks the fields that take part.
 * Lookups by id start at the bar and go down into attached pop-ups, while positions count within
 * one menu. The last test covers ownership: attached menus go with their parent, and a window
 * loses a bar that has been destroyed.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/win/menu.h"

namespace {

// A bar with two pop-ups, the second holding a nested pop-up.
struct MenuTree {
    HMENU bar = CreateMenu();
    HMENU first = CreatePopupMenu();
    HMENU second = CreatePopupMenu();
    HMENU nested = CreatePopupMenu();

    // Attaching a pop-up passes its handle as the item's id argument. From then on the tree hangs
    // together from bar, with nested two levels below it.
    MenuTree()
    {
        AppendMenu(first, MF_STRING, 101, "|Read records from folder|&Open");
        AppendMenu(first, MF_SEPARATOR, 0);
        AppendMenu(first, MF_STRING | MF_GRAYED, 102, "|Add a new folder|&New folder");
        AppendMenu(nested, MF_STRING, 301, "Deep");
        AppendMenu(second, MF_POPUP, uintptr_t(nested), "More");
        AppendMenu(second, MF_STRING | MF_CHECKED, 201, "Checked");
        AppendMenu(bar, MF_POPUP, uintptr_t(first), "Invisible Treeview Contextmenu");
        AppendMenu(bar, MF_POPUP, uintptr_t(second), "Other");
    }
    // Destroying bar is enough, because the other three are attached below it. A pop-up that was
    // never appended would have to be destroyed separately.
    ~MenuTree() { DestroyMenu(bar); }
};

TEST(MenuModel, ReadsRecordsByPositionAndById)
{
    MenuTree t;
    EXPECT_EQ(GetMenuItemCount(t.bar), 2);
    EXPECT_EQ(GetMenuItemCount(t.first), 3);
    EXPECT_EQ(GetMenuItemCount(0), -1);

    MENUITEMINFO info;
    info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_TYPE | MIIM_DATA;
    // On input cch is the room for the caption, on return its length. The caption here has 31
    // characters: 26 up to and including the second bar, then 5 for "&Open".
    info.cch = 200;
    ASSERT_TRUE(GetMenuItemInfo(t.first, 0, true, &info));
    EXPECT_EQ(info.wID, 101u);
    EXPECT_EQ(info.fType, MFT_STRING);
    EXPECT_EQ(info.dwTypeData, "|Read records from folder|&Open");
    EXPECT_EQ(info.cch, 31u);

    MENUITEMINFO sep;
    sep.fMask = MIIM_TYPE;
    ASSERT_TRUE(GetMenuItemInfo(t.first, 1, true, &sep));
    EXPECT_EQ(sep.fType, MFT_SEPARATOR);
    EXPECT_TRUE(sep.dwTypeData.isEmpty());

    // An id is found through the bar's pop-ups, also two levels down.
    struct Case { UINT id; UINT state; bool found; };
    // Item 301 lies in nested, which is reached through second, so finding it proves that the
    // search recurses. 999 is in no menu and must fail.
    const Case cases[] = {{102, MFS_GRAYED, true}, {201, MFS_CHECKED, true}, {301, 0, true}, {999, 0, false}};
    for (const Case& c : cases) {
        MENUITEMINFO byId;
        byId.fMask = MIIM_STATE | MIIM_ID;
        EXPECT_EQ(GetMenuItemInfo(t.bar, c.id, false, &byId), c.found) << c.id;
        if (c.found) {
            EXPECT_EQ(byId.wID, c.id);
            EXPECT_EQ(byId.fState, c.state) << c.id;
        }
    }
    // The pop-up has three entries at positions 0 to 2, so 3 is the first position past the end.
    EXPECT_FALSE(GetMenuItemInfo(t.first, 3, true, &info));
    EXPECT_EQ(GetSubMenu(t.bar, 1), t.second);
    // Entry 0 of second opens a sub-menu and therefore reports no id of its own.
    EXPECT_EQ(GetMenuItemID(t.second, 0), UINT(-1));
    EXPECT_EQ(GetMenuItemID(t.second, 1), 201u);
}

TEST(MenuModel, CaptionIsCutToTheCallersRoom)
{
    MenuTree t;
    MENUITEMINFO info;
    info.fMask = MIIM_TYPE;
    info.cch = 6;   // room for five characters and the NUL
    ASSERT_TRUE(GetMenuItemInfo(t.first, 0, true, &info));
    EXPECT_EQ(info.dwTypeData, "|Read");
    EXPECT_EQ(info.cch, 5u);
}

// A subclass converts items to owner-drawn, keeps its number in the data word,
// and later writes the markup caption back: the records must carry it through.
TEST(MenuModel, ConvertAndRestoreRoundTrip)
{
    MenuTree t;
    MENUITEMINFO conv;
    conv.fMask = MIIM_TYPE | MIIM_DATA;
    conv.fType = MFT_OWNERDRAW;
    conv.dwItemData = 7;
    ASSERT_TRUE(SetMenuItemInfo(t.first, 0, true, &conv));

    MENUITEMINFO read;
    read.fMask = MIIM_TYPE | MIIM_DATA | MIIM_ID | MIIM_STATE;
    // The write went by position in the pop-up, the read goes by id from the bar. Both must reach
    // the same record, and the id has to survive the change of type.
    ASSERT_TRUE(GetMenuItemInfo(t.bar, 101, false, &read));
    EXPECT_EQ(read.fType, MFT_OWNERDRAW);
    EXPECT_EQ(read.dwItemData, 7u);
    EXPECT_TRUE(read.dwTypeData.isEmpty());

    MENUITEMINFO back;
    back.fMask = MIIM_TYPE | MIIM_DATA;
    back.fType = MFT_STRING;
    back.dwTypeData = "|Maintenance|&Maintenance";
    back.dwItemData = 0;
    ASSERT_TRUE(SetMenuItemInfo(t.first, 0, true, &back));
    MENUITEMINFO again;
    again.fMask = MIIM_TYPE | MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfo(t.first, 0, true, &again));
    EXPECT_EQ(again.fType, MFT_STRING);
    EXPECT_EQ(again.dwTypeData, "|Maintenance|&Maintenance");
    EXPECT_EQ(again.dwItemData, 0u);

    // A state-only write leaves the caption alone.
    MENUITEMINFO state;
    state.fMask = MIIM_STATE;
    state.fState = MFS_HILITE;
    ASSERT_TRUE(SetMenuItemInfo(t.first, 0, true, &state));
    // The read before left the caption's length, 25, in cch. Passed in again as room, it would cut
    // the last character, so it is cleared first.
    again.cch = 0;
    ASSERT_TRUE(GetMenuItemInfo(t.first, 0, true, &again));
    EXPECT_EQ(again.dwTypeData, "|Maintenance|&Maintenance");
}

TEST(MenuModel, InsertEnableCheckRemove)
{
    MenuTree t;
    MENUITEMINFO ins;
    ins.fMask = MIIM_ID | MIIM_TYPE;
    ins.wID = 150;
    ins.dwTypeData = "Inserted";
    ASSERT_TRUE(InsertMenuItem(t.first, 1, true, ins));
    EXPECT_EQ(GetMenuItemID(t.first, 1), 150u);
    ins.wID = 151;
    // The pop-up now runs 101, 150, separator, 102. Inserting before 102 puts 151 at position 3
    // and moves 102 to 4.
    ASSERT_TRUE(InsertMenuItem(t.bar, 102, false, ins));   // before id 102, inside the pop-up
    EXPECT_EQ(GetMenuItemID(t.first, 3), 151u);
    EXPECT_EQ(GetMenuItemID(t.first, 4), 102u);

    // The return value is the state before the change: 102 was grayed when the tree was built, and
    // entry 0 was enabled.
    EXPECT_EQ(EnableMenuItem(t.bar, 102, MF_BYCOMMAND | MF_ENABLED), int(MFS_GRAYED));
    EXPECT_EQ(EnableMenuItem(t.first, 0, MF_BYPOSITION | MF_GRAYED), int(MF_ENABLED));
    EXPECT_EQ(CheckMenuItem(t.bar, 201, MF_UNCHECKED), int(MF_CHECKED));
    EXPECT_EQ(EnableMenuItem(t.bar, 999, MF_GRAYED), -1);

    EXPECT_TRUE(RemoveMenu(t.bar, 150, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(t.first), 4);
    EXPECT_FALSE(RemoveMenu(t.bar, 150, MF_BYCOMMAND));
}

TEST(MenuModel, DestroyTakesSubMenusAndWindowBar)
{
    // Counts are compared with this starting value, so menus still alive from elsewhere in the
    // process do not matter.
    const int before = LiveMenuCount();
    QWidget w;
    const HWND h = RegisterWindow(&w);
    HMENU bar = 0;
    {
        MenuTree t;
        EXPECT_EQ(LiveMenuCount(), before + 4);
        EXPECT_EQ(GetMenu(h), 0);
        ASSERT_TRUE(SetMenu(h, t.bar));
        EXPECT_EQ(GetMenu(h), t.bar);
        // The handle is copied out because t is gone when the checks after the block ask about it.
        bar = t.bar;
        EXPECT_TRUE(DeleteMenu(t.second, 0, MF_BYPOSITION));   // destroys the nested pop-up
        EXPECT_FALSE(IsMenu(t.nested));
    }
    EXPECT_EQ(LiveMenuCount(), before);
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_EQ(GetMenu(h), 0);
    EXPECT_FALSE(SetMenu(h, bar));
}

} // namespace
