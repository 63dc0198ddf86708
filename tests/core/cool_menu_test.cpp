#include "cool_menu_fixture.h"

#include <tuple>

namespace {

using mCoolMenu::Engine;

// A procedure placed before the engine that counts what reaches it; it may
// stay in the window's chain after the test's end, so it owns its counts.
struct Recorder {
    struct Counts {
        WNDPROC prev;
        int probes = 0;
        int passedOn = 0;
    };
    explicit Recorder(HWND hwnd) : counts(std::make_shared<Counts>())
    {
        counts->prev = SetWindowProc(hwnd, [c = counts](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            if (msg == kProbe)
                return ++c->probes;
            if (msg == WM_MEASUREITEM || msg == WM_NCHITTEST)
                ++c->passedOn;
            return CallWindowProc(c->prev, h, msg, w, l);
        });
    }
    int passedOn() const { return counts->passedOn; }
    static constexpr UINT kProbe = WM_USER + 7;
    std::shared_ptr<Counts> counts;
};

TEST_F(CoolMenuTest, InstallAndRemoveAnswerAsTheirCallersExpect)
{
    // Before any installation there is nothing to remove, and window 0 installs nothing.
    EXPECT_FALSE(RemoveCoolMenu(form->hWnd()));
    EXPECT_TRUE(InstallCoolMenu(0, std::make_shared<HelpCallBack>(), &form->Imagelist16));
    EXPECT_FALSE(Engine().windows);
    EXPECT_FALSE(RemoveCoolMenu(form->hWnd()));

    Recorder recorder(form->hWnd());
    Install();
    EXPECT_FALSE(RemoveCoolMenu(0));

    // A second installation is refused; the first one's chain stays whole.
    try {
        InstallCoolMenu(form->hWnd(), nullptr, nullptr);
        ADD_FAILURE() << "a second installation was accepted";
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), rterr::KeyAlreadyAssociated);
    }
    EXPECT_EQ(SendMessage(form->hWnd(), Recorder::kProbe), 1);
    EXPECT_EQ(State().ilHandle(), &form->Imagelist16);

    // A window that is not installed cannot be removed while another is.
    QWidget other;
    const HWND otherHwnd = RegisterWindow(&other);
    try {
        RemoveCoolMenu(otherHwnd);
        ADD_FAILURE() << "an unknown window was removed";
    } catch (const RtError& e) {
        EXPECT_EQ(e.number(), rterr::InvalidProcedureCall);
    }

    EXPECT_TRUE(RemoveCoolMenu(form->hWnd()));
    EXPECT_FALSE(Engine().windows);
    EXPECT_FALSE(Engine().items);
    // The previous procedure is back: the engine no longer answers for items.
    MEASUREITEMSTRUCT mis;
    mis.itemData = 1;
    EXPECT_EQ(SendMessage(form->hWnd(), WM_MEASUREITEM, 0, LPARAM(&mis)), 0);
    EXPECT_EQ(recorder.passedOn(), 1);
    EXPECT_EQ(SendMessage(form->hWnd(), Recorder::kProbe), 2);
}

TEST_F(CoolMenuTest, MenuBarIsConvertedOnceAndStaysOwnerDrawn)
{
    Install();
    ASSERT_EQ(Engine().items->Count(), kBarItems);
    for (Menu* top : {&form->mnuListviewContext, &form->mnuTreeviewContext, &form->mnuKeys}) {
        const MENUITEMINFO info = Record(*top);
        EXPECT_TRUE(info.fType & MFT_OWNERDRAW) << top->Name().toStdString();
        const CMyItemData* rec = ItemData(*top);
        ASSERT_TRUE(rec) << top->Name().toStdString();
        EXPECT_TRUE(rec->bMainMenu());
        EXPECT_EQ(rec->iButton(), -1);
        EXPECT_FALSE(rec->bTrueSub());
        EXPECT_EQ(rec->sMenuText(), top->Caption());
    }
    // Menu loops leave the menu bar alone.
    Run(form->mnuListviewContext, [](QWidget* p) { Keys(p, "E"); });
    EXPECT_EQ(Engine().items->Count(), kBarItems);
    EXPECT_TRUE(Record(form->mnuKeys).fType & MFT_OWNERDRAW);
}

// What each caption becomes while its menu is open.
TEST_F(CoolMenuTest, CaptionsAreReadAsMarkupWhileTheMenuIsOpen)
{
    struct Case {
        Menu frmMenuTest::*entry;
        const char* text;
        const char* help;
        int button;
        bool mark;
        bool check;
        bool separator;
    };
    const Case cases[] = {
        {&frmMenuTest::mnuSearchCD1, "&Search", "Search for CD", 13, false, false, false},
        {&frmMenuTest::mnuViewProperties, "&View properties", "View properties", 10, false, false, false},
        {&frmMenuTest::mnuNewCD, "&New CD-title", "Add a new CD-title", 11, false, false, false},
        {&frmMenuTest::mnuRenameCD, "Re&name", "Rename the CD-title", -1, false, false, false},
        {&frmMenuTest::mnuDeleteCD, "&Delete", "Delete the CD-title", 12, false, false, false},
        {&frmMenuTest::mnuListviewMaintenance, "&Maintenance", "Maintenance", 19, false, false, false},
        {&frmMenuTest::mnuSeperator1, "", "", 0, false, false, true},
        {&frmMenuTest::mnuReadRecordsFromFolder, "&Open", "Read records from folder", 15, false, false, false},
        {&frmMenuTest::mnuAddFolder, "&New folder", "Add a new folder", 17, false, false, false},
        {&frmMenuTest::mnuRenameFolder, "Re&name", "Rename a folder", -1, false, false, false},
        {&frmMenuTest::mnuDeleteFolder, "&Delete", "Delete a folder", 18, false, false, false},
        {&frmMenuTest::mnuHideFolder, "&Hide", "Hide a folder", -1, false, false, false},
        {&frmMenuTest::mnuHidden, "&Hidden", "Show hidden", -1, true, true, false},
        {&frmMenuTest::mnuBullet, "Bullet", "", 0, true, false, false},
        {&frmMenuTest::mnuDot, "&Dot", "No picture", -1, true, false, false},
        {&frmMenuTest::mnuBarsKept, "||Bars kept", "", 0, true, true, false},
        {&frmMenuTest::mnuRecent, "&1 First.cdb", "", 0, true, false, false},
        {&frmMenuTest::mnuTitled, "Tracks", "", 0, false, false, true},
        {&frmMenuTest::mnuMarkerPart, "Marker part", "Help text", -1, true, true, false},
        {&frmMenuTest::mnuPlain, "Plain", "", 0, false, false, false},
        {&frmMenuTest::mnuErase, "&Erase", "Delete", 12, false, false, false},
        {&frmMenuTest::mnuFind, "&Find\tF3", "Search for CD", 13, false, false, false},
    };
    Install();
    std::vector<std::tuple<Menu*, QString, QString, int, bool, bool, bool, bool>> seen;
    auto look = [&](Menu& open) {
        EXPECT_EQ(State().MainPopedIndex(), "-2");
        for (const Case& c : cases) {
            Menu& entry = (*form).*(c.entry);
            const CMyItemData* rec = ItemData(entry);
            if (entry.parent() != &open)
                continue;
            if (!rec) {
                ADD_FAILURE() << entry.Name().toStdString() << " has no record";
                continue;
            }
            EXPECT_TRUE(Record(entry).fType & MFT_OWNERDRAW);
            seen.emplace_back(&entry, rec->sMenuText(), rec->sMenuHelp(), rec->iButton(), rec->bAsMark(), rec->bAsCheck(),
                              bool(rec->fType() & MFT_SEPARATOR), rec->bMainMenu());
        }
    };
    for (Menu* open : {&form->mnuListviewContext, &form->mnuTreeviewContext, &form->mnuMarkup})
        Run(*open, [&](QWidget*) { look(*open); });
    EXPECT_EQ(State().MainPopedIndex(), "-1");

    for (const Case& c : cases) {
        Menu* entry = &((*form).*(c.entry));
        bool found = false;
        for (const auto& [menu, text, help, button, mark, check, separator, bar] : seen) {
            if (menu != entry)
                continue;
            found = true;
            const std::string name = entry->Name().toStdString();
            EXPECT_EQ(text, QString::fromLatin1(c.text)) << name;
            EXPECT_EQ(help, QString::fromLatin1(c.help)) << name;
            EXPECT_EQ(button, c.button) << name;
            EXPECT_EQ(mark, c.mark) << name;
            EXPECT_EQ(check, c.check) << name;
            EXPECT_EQ(separator, c.separator) << name;
            EXPECT_FALSE(bar) << name;
        }
        EXPECT_TRUE(found) << entry->Name().toStdString();
    }
}

TEST_F(CoolMenuTest, SubMenusAreConvertedWhenTheyOpenAndMarkedAsSuch)
{
    Install();
    bool moreIsSub = false, afterIsSub = true, deepConverted = false;
    Run(form->mnuTools, [&](QWidget* p) {
        if (const CMyItemData* more = ItemData(form->mnuMore))
            moreIsSub = more->bTrueSub();
        if (const CMyItemData* after = ItemData(form->mnuAfter))
            afterIsSub = after->bTrueSub();
        EXPECT_FALSE(ItemData(form->mnuDeep));   // not open yet
        Keys(p, "v>");                           // opens "More"
        if (const CMyItemData* deep = ItemData(form->mnuDeep))
            deepConverted = deep->iButton() == 17 && !deep->bTrueSub();
    });
    EXPECT_TRUE(moreIsSub);
    EXPECT_FALSE(afterIsSub);
    EXPECT_TRUE(deepConverted);
    // Both pop-ups were registered and both are plain again.
    EXPECT_EQ(State().CountMenuHeads(), 2);
    EXPECT_FALSE(Record(form->mnuDeep).fType & MFT_OWNERDRAW);
    EXPECT_EQ(form->mnuDeep.Caption(), "|Add a new folder|&Deep");
    EXPECT_EQ(Engine().items->Count(), kBarItems);
}

TEST_F(CoolMenuTest, ClosedMenusHoldTheirMarkupCaptionsAgain)
{
    const std::pair<Menu frmMenuTest::*, const char*> restored[] = {
        {&frmMenuTest::mnuListviewMaintenance, "|Maintenance|&Maintenance"},
        {&frmMenuTest::mnuSeperator1, "-"},
        {&frmMenuTest::mnuHidden, "#|Show hidden|&Hidden"},
        {&frmMenuTest::mnuBullet, "*Bullet"},
        {&frmMenuTest::mnuDot, "*|No picture|&Dot"},
        {&frmMenuTest::mnuBarsKept, "#||Bars kept"},
        {&frmMenuTest::mnuRecent, "*&1 First.cdb"},
        {&frmMenuTest::mnuTitled, "-Tracks"},
        {&frmMenuTest::mnuMarkerPart, "#|Help text|Marker part"},
        {&frmMenuTest::mnuPlain, "Plain"},
        {&frmMenuTest::mnuFind, "|Search for CD|&Find\tF3"},
    };
    const QString longCaption = QStringLiteral("|Search for CD|&") + QString(250, QLatin1Char('x'));
    form->mnuErase.SetCaption(longCaption);
    Install();
    // Twice: a second loop converts the restored captions the same way and
    // finds no item number still taken.
    for (int loop = 0; loop < 2; ++loop) {
        QString searchText;
        QString eraseText;
        Run(form->mnuMarkup, [&](QWidget*) {
            ASSERT_TRUE(ItemData(form->mnuRecent));
            searchText = ItemData(form->mnuFind)->sMenuText();
            eraseText = ItemData(form->mnuErase)->sMenuText();
            // Every number in use is one the drawing accepts.
            for (const auto& [key, rec] : *Engine().items)
                EXPECT_LE(key.toInt(), Engine().items->Count());
        });
        Run(form->mnuListviewContext, [](QWidget*) {});
        EXPECT_EQ(searchText, "&Find\tF3") << loop;
        EXPECT_EQ(eraseText, longCaption.mid(15)) << loop;
        for (const auto& [entry, caption] : restored) {
            const Menu& m = (*form).*entry;
            const MENUITEMINFO info = Record(m);
            EXPECT_FALSE(info.fType & (MFT_OWNERDRAW | MFT_SEPARATOR)) << m.Name().toStdString();
            EXPECT_EQ(info.dwItemData, 0u) << m.Name().toStdString();
            EXPECT_EQ(m.Caption(), QString::fromLatin1(caption)) << m.Name().toStdString();
        }
        // The long caption comes back whole.
        EXPECT_EQ(form->mnuErase.Caption(), longCaption);
        EXPECT_EQ(Engine().items->Count(), kBarItems);
    }
}

TEST_F(CoolMenuTest, CaptionWithOneBarStopsTheConversionWithoutLeavingARecord)
{
    Install();
    for (int loop = 0; loop < 2; ++loop) {
        bool firstDrawn = false, brokenPlain = false, thirdPlain = false;
        Run(form->mnuBroken, [&](QWidget*) {
            firstDrawn = ItemData(form->mnuBrokenFirst) != nullptr;
            brokenPlain = !(Record(form->mnuBrokenBar).fType & MFT_OWNERDRAW);
            thirdPlain = !(Record(form->mnuBrokenThird).fType & MFT_OWNERDRAW);
        });
        EXPECT_TRUE(firstDrawn) << loop;
        EXPECT_TRUE(brokenPlain) << loop;
        EXPECT_TRUE(thirdPlain) << loop;
        EXPECT_EQ(form->mnuBrokenFirst.Caption(), "|Help one|&First");
        EXPECT_EQ(form->mnuBrokenBar.Caption(), "|Broken caption");
        EXPECT_EQ(Engine().items->Count(), kBarItems) << loop;
    }
}

TEST_F(CoolMenuTest, MnemonicKeysExecuteOrSelectOwnerDrawnItems)
{
    struct Case {
        const char* keys;
        const char* chosen;   // nullptr: nothing chosen
    };
    const Case cases[] = {
        {"d", "mnuKeyDelete"},   // one match runs at once
        {"D", "mnuKeyDelete"},
        {"n", "mnuKeyRename"},
        {"s\n", "mnuKeySearch"},  // two matches: the first is selected
        {"ss\n", "mnuKeySearch"},  // and stays while it is highlighted
        {"vvs\n", "mnuKeySave"},  // the highlighted match is kept
        {"x\n", nullptr},
    };
    Install();
    for (const Case& c : cases) {
        form->clicks.clear();
        bool stillOpenAfterS = true;
        Run(form->mnuKeys, [&](QWidget* p) {
            const QString keys = QString::fromLatin1(c.keys);
            Keys(p, keys.left(keys.size() - 1));
            if (keys.endsWith(QLatin1String("s\n")))
                stillOpenAfterS = ActivePopupMenuWidget() != nullptr;
            Keys(ActivePopupMenuWidget(), keys.right(1));
        });
        EXPECT_TRUE(stillOpenAfterS) << c.keys;
        if (c.chosen)
            EXPECT_EQ(form->clicks, std::vector<QString>{QString::fromLatin1(c.chosen)}) << c.keys;
        else
            EXPECT_TRUE(form->clicks.empty()) << c.keys;
    }
    // The list's own menu: "d" deletes.
    form->clicks.clear();
    Run(form->mnuListviewContext, [](QWidget* p) { Keys(p, "d"); });
    EXPECT_EQ(form->clicks, std::vector<QString>{"mnuDeleteCD"});
}

TEST_F(CoolMenuTest, HighlightedItemsReportTheirHelpText)
{
    struct Event {
        QString text, help;
        bool enabled;
        bool operator==(const Event&) const = default;
    };
    auto help = std::make_shared<HelpCallBack>();
    std::vector<Event> events;
    help->MenuHelp = [&](const QString& t, const QString& h, bool e) { events.push_back({t, h, e}); };
    Install(help);
    // As for a right-click on empty list space.
    form->mnuViewProperties.SetEnabled(false);
    Run(form->mnuListviewContext, [](QWidget* p) { Keys(p, "vvE"); });
    const std::vector<Event> expected = {
        {"&View properties", "View properties", false},
        {"&New CD-title", "Add a new CD-title", true},
        {"", "", true},   // the end of the loop
    };
    EXPECT_EQ(events, expected);

    // A sub-menu's entry has no help of its own.
    events.clear();
    Run(form->mnuTools, [](QWidget* p) { Keys(p, "v>E"); });
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], (Event{"", "", true}));
    EXPECT_EQ(events[1], (Event{"&Deep", "Add a new folder", true}));
}

TEST_F(CoolMenuTest, ItemsAreMeasuredInTheWindowsMenuFont)
{
    Install();
    const HFONT font = mCoolMenu::GetMenuFont(form->hWnd(), false);
    const HDC dc = GetDC(form->hWnd());
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE search, a, bar;
    GetTextExtentPoint32(dc, "Search", search);
    GetTextExtentPoint32(dc, "A", a);
    GetTextExtentPoint32(dc, "Invisible keys menu", bar);
    SelectObject(dc, old);
    ReleaseDC(form->hWnd(), dc);
    const int extra = 4 + 1 + 18 * 2 - (GetSystemMetrics(SM_CXMENUCHECK) - 1);

    auto measure = [&](uint32_t data, UINT type = ODT_MENU) {
        MEASUREITEMSTRUCT mis;
        mis.CtlType = type;
        mis.itemData = data;
        const LRESULT handled = SendMessage(form->hWnd(), WM_MEASUREITEM, 0, LPARAM(&mis));
        return std::tuple<LRESULT, int, int>(handled, int(mis.itemWidth), int(mis.itemHeight));
    };
    std::tuple<LRESULT, int, int> item, separator;
    Run(form->mnuListviewContext, [&](QWidget*) {
        item = measure(Record(form->mnuSearchCD1).dwItemData);
        separator = measure(Record(form->mnuSeperator2).dwItemData);
    });
    EXPECT_EQ(item, std::make_tuple(LRESULT(-1), int(search.cx) + extra, qMax(int(search.cy), GetSystemMetrics(SM_CYMENU))));
    EXPECT_EQ(separator, std::make_tuple(LRESULT(-1), 0, qMax(int(a.cy) + 1, GetSystemMetrics(SM_CYMENU) / 2)));
    // A menu-bar item gets no room for the icon column.
    EXPECT_EQ(measure(Record(form->mnuKeys).dwItemData),
              std::make_tuple(LRESULT(-1), int(bar.cx), qMax(int(bar.cy), GetSystemMetrics(SM_CYMENU))));
    // Not the engine's: passed on.
    EXPECT_EQ(std::get<0>(measure(0)), 0);
    EXPECT_EQ(std::get<0>(measure(1, 2)), 0);
}

TEST_F(CoolMenuTest, MenuBarIsNotHotTrackedWhileAPopupIsOpen)
{
    Recorder recorder(form->hWnd());
    Install();
    State().SetMainPopedIndex("0");   // as if a bar item were framed
    // No bar item is under the pointer (the bar is never shown): the frame goes.
    SendMessage(form->hWnd(), WM_NCHITTEST, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(State().MainPopedIndex(), "-1");
    EXPECT_EQ(recorder.passedOn(), 1);
    Run(form->mnuListviewContext, [&](QWidget*) {
        SendMessage(form->hWnd(), WM_NCHITTEST, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(State().MainPopedIndex(), "-2");
    });
    EXPECT_EQ(recorder.passedOn(), 2);
    EXPECT_EQ(State().MainPopedIndex(), "-1");
}

}  // namespace
