/*
 * Drives pop-up menus through their own modal loop and checks which item gets chosen, which
 * messages the owner window sees and how owner-drawn items are painted. The call that opens a menu
 * returns only when the menu has closed, so a zero-delay timer is started first; its handler runs
 * inside the loop, sends keys or clicks to the active pop-up and then ends the loop. A window
 * procedure laid over the owner's records the menu messages and lets a test answer them before the
 * earlier procedure does. Most checks on the record and the returned value follow once the loop is
 * over.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <ostream>
#include <vector>

#include "platform/win/gdi_dc.h"
#include "platform/win/menu_item.h"
#include "platform/win/menu_popup.h"
#include "support/menu_keys.h"

// GoogleTest finds this through the namespace of the argument's type, so it has to stand in the
// global one, beside QString, and not in the unnamed one below.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct Message {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Decides what MenuOwner records. Painting, mouse and other traffic stays out, so the checks on
// the order of messages see nothing but the menu's own.
bool isMenuMessage(UINT msg)
{
    return msg == WM_ENTERMENULOOP || msg == WM_EXITMENULOOP || msg == WM_INITMENUPOPUP || msg == WM_MENUSELECT
        || msg == WM_MENUCHAR || msg == WM_COMMAND || msg == WM_MEASUREITEM || msg == WM_DRAWITEM;
}

// An owner window with a subclass that records the menu messages it sees and
// may answer some of them itself.
class MenuOwner {
public:
    MenuOwner()
    {
        widget.resize(200, 200);
        widget.show();
        hwnd = RegisterWindow(&widget);
        // The procedure captures this, so a MenuOwner must stay where it was built and outlive any
        // loop it serves.
        prev = SetWindowProc(hwnd, [this](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            if (isMenuMessage(msg))
                seen.push_back({msg, w, l});
            // Recording comes first, so a message that the test answers itself is still found in
            // seen. When answer returns true the message stops here with result, which is 0 unless
            // set; false passes it on to the earlier procedure.
            if (answer) {
                LRESULT result = 0;
                if (answer(msg, w, l, result))
                    return result;
            }
            return CallWindowProc(prev, h, msg, w, l);
        });
    }

    std::vector<Message> of(UINT msg) const
    {
        std::vector<Message> out;
        for (const Message& m : seen)
            if (m.msg == msg)
                out.push_back(m);
        return out;
    }

    QWidget widget;
    HWND hwnd = 0;
    WNDPROC prev;
    std::vector<Message> seen;
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> answer;
};

// Runs the script against the open pop-up once the loop runs, then ends the
// loop should the script have left it open; timers belong to this call, so
// nothing of one run reaches the next and no test can hang.
int trackWith(HMENU menu, MenuOwner& owner, std::function<void(QWidget*)> script, UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON)
{
    QTimer run;
    run.setSingleShot(true);
    QObject::connect(&run, &QTimer::timeout, [script]() {
        if (QWidget* popup = ActivePopupMenuWidget())
            script(popup);
        // A fatal assertion inside the script returns from the script alone, so this line is still
        // reached and the blocked TrackPopupMenu call can return.
        EndMenu();
    });
    // Has to be started before the next call, which blocks; the timeout is then delivered by the
    // menu's own loop.
    run.start(0);
    return TrackPopupMenu(menu, flags, 50, 50, 0, owner.hwnd);
}

void keys(QWidget* popup, const QString& script)
{
    // A key may open or close a sub-menu, so the receiver is looked up again after each one. In
    // "m>\n" the Enter has to reach the sub-menu's window, not the one the script began with.
    for (QChar c : script) {
        PressMenuKey(popup, c);
        if (ActivePopupMenuWidget())
            popup = ActivePopupMenuWidget();
    }
}

// Positions count the separator as well: Open 0, separator 1, New folder 2, Rename 3, Search 4,
// Save 5, More 6. The tests below use both these places and the ids, so a new entry in the middle
// shifts their expected numbers.
struct PlainMenu {
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    PlainMenu()
    {
        AppendMenu(menu, MF_STRING, 11, "&Open");
        AppendMenu(menu, MF_SEPARATOR, 0);
        AppendMenu(menu, MF_STRING, 12, "&New folder");
        AppendMenu(menu, MF_STRING | MF_GRAYED, 13, "Re&name");
        AppendMenu(menu, MF_STRING, 14, "&Search");
        AppendMenu(menu, MF_STRING, 15, "&Save");
        AppendMenu(sub, MF_STRING, 21, "&Deep");
        AppendMenu(menu, MF_POPUP, uintptr_t(sub), "&More");
    }
    // As in Windows, a sub-menu goes with the menu it is attached to, so sub is not destroyed
    // separately.
    ~PlainMenu() { DestroyMenu(menu); }
};

TEST(PopupMenu, KeyboardChoosesTheExpectedItem)
{
    struct Case {
        const char* keys;
        int chosen;
    };
    // In "ss\n" the first s selects Search (14), the second moves on to Save (15) and Enter
    // returns 15. In "vv\n" the first Down lands on Open and the second on New folder. A result of
    // 0 means that nothing was chosen, whether the script closed the menu or trackWith had to.
    const Case cases[] = {
        {"vv\n", 12},        // the separator is passed over
        {"^\n", 0},          // Up from nothing lands on the sub-menu entry: Enter opens it, nothing chosen
        {"o", 11},           // a unique mnemonic executes at once
        {"O", 11},           // in either case
        {"n\n", 12},         // a grayed item's mnemonic counts too: two matches only select
        {"vvv\n", 0},        // Enter on a grayed item does nothing
        {"ss\n", 15},        // two "&S" items: each press moves to the next
        {"s\n", 14},
        {"E", 0},
        {"m>\n", 21},        // into the sub-menu and choose there
        {"m<E", 0},          // back out of it, then close
        {"x\n", 0},          // no mnemonic, no answer: nothing happens
    };
    for (const Case& c : cases) {
        PlainMenu m;
        MenuOwner owner;
        const int result = trackWith(m.menu, owner, [&](QWidget* p) { keys(p, QString::fromLatin1(c.keys)); });
        EXPECT_EQ(result, c.chosen) << c.keys;
        EXPECT_FALSE(IsMenuLoopActive());
    }
}

TEST(PopupMenu, OwnerSeesTheMenuLoopInOrder)
{
    PlainMenu m;
    MenuOwner owner;
    std::vector<UINT> hiliteSeenBySubclass;
    owner.answer = [&](UINT msg, WPARAM w, LPARAM l, LRESULT&) {
        // The announcement at the end of the loop carries no menu in l and names no item, so it is
        // passed over.
        if (msg == WM_MENUSELECT && l) {
            // The record of the item being announced already carries MFS_HILITE.
            MENUITEMINFO info;
            info.fMask = MIIM_STATE;
            if (GetMenuItemInfo(HMENU(l), LOWORD(w), false, &info) && (info.fState & MFS_HILITE))
                hiliteSeenBySubclass.push_back(LOWORD(w));
        }
        return false;
    };
    // Without TPM_RETURNCMD the call returns 1 for success instead of the id, and the choice
    // arrives as WM_COMMAND.
    const int result = trackWith(m.menu, owner, [](QWidget* p) { keys(p, "vv\n"); }, TPM_RIGHTBUTTON);
    EXPECT_EQ(result, 1);

    std::vector<UINT> order;
    // Repeats in a row are folded into one step: the three WM_MENUSELECT messages, for 11, for 12
    // and for the end, appear once in order.
    for (const Message& msg : owner.seen)
        if (order.empty() || order.back() != msg.msg)
            order.push_back(msg.msg);
    const std::vector<UINT> expected = {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_MENUSELECT, WM_EXITMENULOOP, WM_COMMAND};
    EXPECT_EQ(order, expected);

    const auto init = owner.of(WM_INITMENUPOPUP);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(HMENU(init[0].wParam), m.menu);

    const auto selects = owner.of(WM_MENUSELECT);
    ASSERT_EQ(selects.size(), 3u);
    EXPECT_EQ(LOWORD(selects[0].wParam), 11u);
    EXPECT_TRUE(HIWORD(selects[0].wParam) & MF_HILITE);
    EXPECT_EQ(HMENU(selects[0].lParam), m.menu);
    EXPECT_EQ(LOWORD(selects[1].wParam), 12u);
    // The end of the loop: flags 0xFFFF and no menu.
    EXPECT_EQ(HIWORD(selects[2].wParam), 0xFFFFu);
    EXPECT_EQ(selects[2].lParam, 0);
    EXPECT_EQ(hiliteSeenBySubclass, (std::vector<UINT>{11, 12}));

    const auto command = owner.of(WM_COMMAND);
    ASSERT_EQ(command.size(), 1u);
    EXPECT_EQ(LOWORD(command[0].wParam), 12u);

    // No record keeps the highlight after the loop.
    for (int i = 0; i < GetMenuItemCount(m.menu); ++i) {
        MENUITEMINFO info;
        info.fMask = MIIM_STATE;
        // Asked by position, so that the separator with its id 0 and the sub-menu entry are looked
        // at as well.
        GetMenuItemInfo(m.menu, UINT(i), true, &info);
        EXPECT_FALSE(info.fState & MFS_HILITE) << i;
    }
}

TEST(PopupMenu, SubMenuEntryIsAnnouncedByPositionAsPopup)
{
    PlainMenu m;
    MenuOwner owner;
    trackWith(m.menu, owner, [](QWidget* p) { keys(p, "m>E"); });
    const auto selects = owner.of(WM_MENUSELECT);
    ASSERT_GE(selects.size(), 2u);
    EXPECT_EQ(LOWORD(selects[0].wParam), 6u);   // position of "&More"
    EXPECT_TRUE(HIWORD(selects[0].wParam) & MF_POPUP);
    const auto init = owner.of(WM_INITMENUPOPUP);
    ASSERT_EQ(init.size(), 2u);
    EXPECT_EQ(HMENU(init[1].wParam), m.sub);
    // The low word is the place of the opening entry in its parent menu, from which an owner can
    // tell which sub-menu is about to show.
    EXPECT_EQ(LOWORD(uintptr_t(init[1].lParam)), 6u);
}

// Owner-drawn items: the owner measures them, and a typed key goes to it as
// WM_MENUCHAR, whose answer executes or selects an item.
TEST(PopupMenu, OwnerDrawnItemsAreMeasuredAndAnswerMenuChar)
{
    struct Case {
        // The low word is an item's position and the high word the action, the form in which
        // WM_MENUCHAR takes its answer.
        LRESULT answer;
        int chosen;
        int highlighted;   // position carrying MFS_HILITE after the answer, -1 none
    };
    // Executing position 2 returns its id, 33, and closes the menu, so no highlight is left to
    // read. Selecting position 1 only moves the highlight; the menu stays open until trackWith
    // ends it, hence 0 together with 1. The plain 0 leaves the key without effect.
    const Case cases[] = {
        {MakeLong(2, UINT(MNC_EXECUTE)), 33, -1},
        {MakeLong(1, UINT(MNC_SELECT)), 0, 1},
        {MakeLong(0, UINT(MNC_CLOSE)), 0, -1},
        {0, 0, -1},
    };
    for (const Case& c : cases) {
        HMENU menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, 31, "|Help one|&Alpha");
        AppendMenu(menu, MF_STRING, 32, "|Help two|&Beta");
        AppendMenu(menu, MF_STRING, 33, "|Help three|&Delete");
        MenuOwner owner;
        std::vector<UINT> drawnStates;
        int hiliteAfterAnswer = -1;
        owner.answer = [&](UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
            if (msg == WM_INITMENUPOPUP) {
                // What a menu engine does: convert every item before it shows.
                for (int i = 0; i < GetMenuItemCount(HMENU(w)); ++i) {
                    MENUITEMINFO info;
                    info.fMask = MIIM_TYPE | MIIM_DATA;
                    // Once owner-drawn, an item no longer answers to the & of its caption. That is
                    // why the 'd' typed below is expected at the owner as WM_MENUCHAR, although
                    // one text was "&Delete".
                    info.fType = MFT_OWNERDRAW;
                    info.dwItemData = uint32_t(i + 1);
                    SetMenuItemInfo(HMENU(w), UINT(i), true, &info);
                }
                return true;
            }
            if (msg == WM_MEASUREITEM) {
                auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
                mis->itemWidth = 100;
                mis->itemHeight = 20;
                result = -1;
                return true;
            }
            if (msg == WM_DRAWITEM) {
                drawnStates.push_back(reinterpret_cast<DRAWITEMSTRUCT*>(l)->itemState);
                return true;
            }
            if (msg == WM_MENUCHAR) {
                result = c.answer;
                return true;
            }
            return false;
        };
        QSize popupSize;
        const int result = trackWith(menu, owner, [&](QWidget* p) {
            popupSize = p->size();
            QTest::keyClick(p, 'd');
            // After an execute or a close there is no pop-up any more and the marker keeps its -1.
            // The highlight has to be read here, inside the loop, because it is gone once the loop
            // ends.
            if (ActivePopupMenuWidget()) {
                for (int i = 0; i < 3; ++i) {
                    MENUITEMINFO info;
                    info.fMask = MIIM_STATE;
                    GetMenuItemInfo(menu, UINT(i), true, &info);
                    if (info.fState & MFS_HILITE)
                        hiliteAfterAnswer = i;
                }
            }
        });
        EXPECT_EQ(result, c.chosen);
        EXPECT_EQ(hiliteAfterAnswer, c.highlighted);
        // Three rows of the measured 20 pixels, and 6 more for the pop-up itself, make 66.
        EXPECT_EQ(popupSize.height(), 3 * 20 + 6);
        const auto chars = owner.of(WM_MENUCHAR);
        ASSERT_EQ(chars.size(), 1u);
        EXPECT_EQ(LOWORD(chars[0].wParam), UINT('d'));
        // MF_POPUP tells the owner that the key was typed in a pop-up and not in the window's
        // system menu.
        EXPECT_EQ(HIWORD(chars[0].wParam), MF_POPUP);
        EXPECT_EQ(HMENU(chars[0].lParam), menu);
        EXPECT_EQ(owner.of(WM_MEASUREITEM).size(), 3u);
        DestroyMenu(menu);
    }
}

TEST(PopupMenu, OwnerDrawsTheHighlightedItemSelected)
{
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_OWNERDRAW, 41, {});
    AppendMenu(menu, MF_OWNERDRAW | MF_GRAYED, 42, {});
    MenuOwner owner;
    std::vector<std::pair<UINT, UINT>> drawn;   // id, state
    owner.answer = [&](UINT msg, WPARAM, LPARAM l, LRESULT& result) {
        if (msg == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
            mis->itemWidth = 80;
            mis->itemHeight = 18;
            result = -1;
            return true;
        }
        if (msg == WM_DRAWITEM) {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
            EXPECT_EQ(dis->CtlType, ODT_MENU);
            EXPECT_EQ(dis->hwndItem, menu);
            // The rectangle to draw in is 12 pixels wider than the 80 the owner asked for, while
            // the height stays as measured.
            EXPECT_EQ(dis->rcItem.right - dis->rcItem.left, 80 + 12);
            EXPECT_EQ(dis->rcItem.bottom - dis->rcItem.top, 18);
            drawn.push_back({dis->itemID, dis->itemState});
            // The context draws on the item's own picture.
            SetPixel(dis->hDC, 1, 1, RGB(255, 0, 0));
            return true;
        }
        return false;
    };
    QImage shown;
    RECT first{};
    trackWith(menu, owner, [&](QWidget* p) {
        QTest::keyClick(p, Qt::Key_Down);
        // Forgets what was painted while the menu opened and the highlight moved, so that drawn
        // holds just the two items painted by the grab.
        drawn.clear();
        shown = p->grab().toImage();
        GetMenuItemRect(owner.hwnd, menu, 0, &first);
        // The item's rectangle is in screen coordinates but the grabbed picture begins at the
        // pop-up's corner, so the origin is mapped before it is used to find a pixel.
        const QPoint origin = p->mapFromGlobal(QPoint(first.left, first.top));
        first = RECT{origin.x(), origin.y(), 0, 0};
    });
    ASSERT_FALSE(shown.isNull());
    // Pixel (1, 1) of the item's context has to appear one pixel inside the item's corner, which
    // shows that the context starts at the item and not at the pop-up.
    EXPECT_EQ(shown.pixelColor(first.left + 1, first.top + 1), QColor(255, 0, 0));
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], std::make_pair(41u, ODS_SELECTED));
    // A grayed item carries both flags, and it is not selected since the one Down stopped at item
    // 41.
    EXPECT_EQ(drawn[1], std::make_pair(42u, ODS_GRAYED | ODS_DISABLED));
    DestroyMenu(menu);
}

TEST(PopupMenu, MouseChoosesAndClickOutsideCancels)
{
    struct Case {
        Qt::MouseButton button;
        UINT flags;
        int row;        // item row to release over, -1 outside the pop-up
        int chosen;
    };
    const Case cases[] = {
        {Qt::LeftButton, TPM_RETURNCMD, 0, 11},
        {Qt::RightButton, TPM_RETURNCMD | TPM_RIGHTBUTTON, 2, 12},
        {Qt::RightButton, TPM_RETURNCMD, 2, 0},          // not tracking the right button
        {Qt::LeftButton, TPM_RETURNCMD, 3, 0},           // grayed
        {Qt::LeftButton, TPM_RETURNCMD, -1, 0},
    };
    for (const Case& c : cases) {
        PlainMenu m;
        MenuOwner owner;
        const int result = trackWith(m.menu, owner, [&](QWidget* p) {
            RECT r{};
            if (c.row < 0) {
                // Qt hands clicks made elsewhere to the open pop-up, so the click is sent to the
                // pop-up with a position 40 pixels past its far corner.
                QTest::mouseClick(p, c.button, {}, QPoint(p->width() + 40, p->height() + 40));
                return;
            }
            ASSERT_TRUE(GetMenuItemRect(owner.hwnd, m.menu, UINT(c.row), &r));
            const QPoint centre = p->mapFromGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
            // MenuItemFromPoint has to undo GetMenuItemRect. Both work in screen coordinates,
            // whereas the mouse events below need the widget's own, hence the mapped centre.
            EXPECT_EQ(MenuItemFromPoint(owner.hwnd, m.menu, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), c.row);
            QTest::mouseMove(p, centre);
            QTest::mouseClick(p, c.button, {}, centre);
        }, c.flags);
        EXPECT_EQ(result, c.chosen) << c.row;
    }
}

// The form's menus: captions stand as given, invisible entries have no record,
// and the chosen entry's Click runs before the pop-up call returns.
TEST(PopupMenu, FormMenuRunsClickBeforeReturning)
{
    MenuOwner owner;
    Menu context(owner.hwnd, "mnuTreeviewContext", "Invisible Treeview Contextmenu", false);
    Menu open(context, "mnuReadRecordsFromFolder", "|Read records from folder|&Open");
    Menu sep(context, "mnuSeperator4", "-");
    Menu add(context, "mnuAddFolder", "|Add a new folder|&New folder");
    Menu hide(context, "mnuHideFolder", "|Hide a folder|&Hide");
    Menu maint(context, "mnuTreeviewMaintenance", "|Maintenance|&Maintenance");

    ASSERT_NE(GetMenu(owner.hwnd), 0);
    EXPECT_EQ(GetSubMenu(GetMenu(owner.hwnd), 0), context.subMenu());
    MENUITEMINFO info;
    info.fMask = MIIM_TYPE;
    // The entry lies one level below the window's menu, so a search by id has to go down into
    // sub-menus.
    ASSERT_TRUE(GetMenuItemInfo(GetMenu(owner.hwnd), add.id(), false, &info));
    EXPECT_EQ(info.dwTypeData, "|Add a new folder|&New folder");
    info.fMask = MIIM_TYPE;
    ASSERT_TRUE(GetMenuItemInfo(context.subMenu(), 1, true, &info));
    EXPECT_EQ(info.fType, MFT_SEPARATOR);

    hide.SetVisible(false);
    EXPECT_EQ(GetMenuItemCount(context.subMenu()), 4);
    add.SetEnabled(false);
    EXPECT_FALSE(add.Enabled());
    hide.SetVisible(true);
    EXPECT_EQ(GetMenuItemCount(context.subMenu()), 5);
    // Shown again, the entry returns to its old place behind Open, the separator and New folder,
    // and not to the end.
    EXPECT_EQ(GetMenuItemID(context.subMenu(), 3), hide.id());

    std::vector<QString> order;
    bool loopEndedBeforeClick = false;
    maint.Click = [&] {
        // Looked at inside the handler, because after PopupMenu returns the loop is over in any
        // case and the order could no longer be told.
        loopEndedBeforeClick = !IsMenuLoopActive() && !owner.of(WM_EXITMENULOOP).empty();
        order.push_back("click");
    };
    QTimer run;
    run.setSingleShot(true);
    QObject::connect(&run, &QTimer::timeout, [] {
        // One entry alone has the mnemonic m, so the key chooses Maintenance at once without
        // Enter.
        if (QWidget* p = ActivePopupMenuWidget())
            QTest::keyClick(p, 'm');
        EndMenu();
    });
    run.start(0);
    const UINT chosen = PopupMenu(owner.hwnd, context, 60, 60);
    // Added only after the call, so "click" standing first proves that the handler ran within it.
    order.push_back("returned");
    EXPECT_EQ(chosen, maint.id());
    EXPECT_EQ(order, (std::vector<QString>{"click", "returned"}));
    EXPECT_TRUE(loopEndedBeforeClick);
}

} // namespace
