/*
 * Checks the state objects behind the cool menu by direct calls: the registered menus and drawing
 * settings, the keyed item records, and the object that relays help texts. Each test builds its
 * own objects and compares results, with refused calls turned into error numbers. Handles and a
 * shared pointer that outlive an inner scope show what a destructor releases.
 */
#include "kit/menu_state.h"

#include <gtest/gtest.h>

#include "kit/cool_menu_engine.h"
#include "kit/help_callback.h"
#include "platform/runtime/error.h"
#include "platform/win/gdi.h"

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// Sits in the global namespace, where QString lives, so that GoogleTest finds it by
// argument-dependent lookup, also for the elements of a vector; in the unnamed namespace below it
// would be overlooked.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

int ErrorOf(const std::function<void()>& step)
{
    return ResumeNext(step);
}

TEST(WndCoolMenu, RegistersEachMenuOnceInOrder)
{
    WndCoolMenu st;
    EXPECT_EQ(st.CountMenuHeads(), 0);
    EXPECT_EQ(st.GetMenuHead(0), 0);
    st.AddMenuHead(0x20001);
    st.AddMenuHead(0x20001);
    st.AddMenuHead(0);   // the empty slot holds 0 already
    st.AddMenuHead(0x20007);
    EXPECT_EQ(st.CountMenuHeads(), 2);
    EXPECT_EQ(st.GetMenuHead(0), 0x20001);
    EXPECT_EQ(st.GetMenuHead(1), 0x20007);
    EXPECT_EQ(st.GetMenuHead(2), 0);
    EXPECT_EQ(st.GetMenuHead(9), 0);
}

TEST(WndCoolMenu, HotTrackStateIsWrittenAndReadAsText)
{
    WndCoolMenu st;
    EXPECT_EQ(st.MainPopedIndex(), "-1");
    st.SetMainPopedIndex("-2");
    EXPECT_EQ(st.MainPopedIndex(), "-2");
    st.SetMainPopedIndex("3");
    EXPECT_EQ(st.MainPopedIndex(), "3");
    // Not a 16-bit number: refused, the value stays.
    EXPECT_EQ(ErrorOf([&]() { st.SetMainPopedIndex("left"); }), rterr::TypeMismatch);
    // 40000 is a number but lies above 32767, the largest signed 16-bit value, so its error
    // differs from that of plain text.
    EXPECT_EQ(ErrorOf([&]() { st.SetMainPopedIndex("40000"); }), rterr::Overflow);
    EXPECT_EQ(st.MainPopedIndex(), "3");
}

TEST(WndCoolMenu, DefaultsAndCleanUp)
{
    auto help = std::make_shared<HelpCallBack>();
    HFONT itemFont = 0, sepFont = 0;
    {
        WndCoolMenu st;
        EXPECT_TRUE(st.ComplexChecks());
        EXPECT_TRUE(st.FullSelect());
        EXPECT_TRUE(st.ColorEmbossed());
        EXPECT_FALSE(st.RightToLeft());
        EXPECT_EQ(st.FontSize(), 8);
        EXPECT_EQ(st.ForeColor(), 0u);
        EXPECT_EQ(st.SelectColor(), 0u);
        EXPECT_TRUE(st.FontName().isEmpty());
        LOGFONT lf;
        // The handles are declared outside the scope so they can be queried after st is gone. Once
        // set, the fonts belong to st and must not be deleted here.
        itemFont = CreateFontIndirect(lf);
        sepFont = CreateFontIndirect(lf);
        st.SetMenuFont(itemFont);
        st.SetMenuFontSep(sepFont);
        st.SetHelpObj(help);
        EXPECT_EQ(help.use_count(), 2);
    }
    // Its two fonts go with it and it lets go of the help object.
    EXPECT_EQ(GetObjectType(itemFont), 0);
    EXPECT_EQ(GetObjectType(sepFont), 0);
    EXPECT_EQ(help.use_count(), 1);
}

TEST(CMyItemDatas, KeyedRecordsWithTheCollectionsErrors)
{
    CMyItemDatas items;
    CMyItemData& first = items.Add("1");
    first.SetsMenuText("&Search");
    items.Add("2").SetsMenuText("&Delete");
    items.Add("7").SetsMenuText("&Hide");
    EXPECT_EQ(items.Count(), 3);
    // The address is compared after two more Adds: a record must stay where it is while others
    // join.
    EXPECT_EQ(items.Item(QString("1")), &first);
    EXPECT_EQ(items.Item(QString("7"))->sMenuText(), "&Hide");
    // By position for a number.
    EXPECT_EQ(items.Item(int32_t(2))->sMenuText(), "&Delete");
    // A missing key or position gives nothing and no error.
    EXPECT_EQ(items.Item(QString("3")), nullptr);
    EXPECT_EQ(items.Item(int32_t(4)), nullptr);
    // Positions count from 1, so 0 is outside just as 4 is with three records.
    EXPECT_EQ(items.Item(int32_t(0)), nullptr);

    EXPECT_EQ(ErrorOf([&]() { items.Add("2"); }), rterr::KeyAlreadyAssociated);
    // Item answers an unknown key or position with nullptr, whereas Remove raises, with different
    // errors for a key and for a position.
    EXPECT_EQ(ErrorOf([&]() { items.Remove(QString("3")); }), rterr::InvalidProcedureCall);
    EXPECT_EQ(ErrorOf([&]() { items.Remove(int32_t(9)); }), rterr::SubscriptOutOfRange);
    EXPECT_EQ(items.Count(), 3);

    items.Remove(QString("2"));
    // Position 1 is the record that first refers to, so first must not be used from here on.
    items.Remove(int32_t(1));
    std::vector<QString> left;
    for (const auto& [key, rec] : items)
        left.push_back(key + "=" + rec->sMenuText());
    EXPECT_EQ(left, std::vector<QString>{"7=&Hide"});
    // A removed key may come again.
    items.Add("2");
    EXPECT_EQ(items.Count(), 2);
}

TEST(CMyItemData, StartsEmpty)
{
    const CMyItemData rec;
    EXPECT_TRUE(rec.sMenuText().isEmpty());
    EXPECT_TRUE(rec.sMenuHelp().isEmpty());
    EXPECT_EQ(rec.iButton(), 0);
    EXPECT_EQ(rec.fType(), 0);
    EXPECT_FALSE(rec.bMainMenu() || rec.bAsMark() || rec.bAsCheck() || rec.bTrueSub());
}

TEST(HelpCallBack, RelaysTheHelpEventToItsReceiver)
{
    HelpCallBack quiet;
    quiet.RaiseHelpEvent("&Search", "Search for CD", true);   // nobody listens: nothing happens

    HelpCallBack help;
    std::vector<QString> seen;
    help.MenuHelp = [&](const QString& text, const QString& helpText, bool enabled) {
        seen.push_back(text + "|" + helpText + (enabled ? "|on" : "|off"));
    };
    help.RaiseHelpEvent("&Delete", "Delete the CD-title", false);
    // Empty texts are relayed as well, not filtered out.
    help.RaiseHelpEvent("", "", true);
    EXPECT_EQ(seen, (std::vector<QString>{"&Delete|Delete the CD-title|off", "||on"}));
}

}  // namespace
