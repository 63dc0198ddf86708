/*
 * Drives the main window's folder tree and title list in a started program and checks node keys,
 * row texts, the status line and the selection. Each test writes a catalogue first and starts the
 * program afterwards, so start-up reads the finished data. From there tests act as a user would,
 * through clicks and keys, or call the fill and refresh functions directly. Those functions share
 * globals for the selected folder, the last listed folder and the pending changes, which tests set
 * to steer a reload and read to check its result.
 */
#include "support/program_harness.h"

#include "core/search_dialog.h"
#include "core/shared_state.h"
#include "core/views.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/events.h"

#include <QHeaderView>
#include <QTableView>
#include <QTimer>

namespace {

// A platform with one type, specific kind, vendor and title of its own.
QStringList PlatformWithTitle(int platform, const QString& name, int type, int title, const QString& titleName)
{
    // The ids are turned into text so that the arg overload taking several strings fills all
    // markers in one pass; a marker such as %1 inside a name is then left as it is.
    const QString p = QString::number(platform);
    const QString t = QString::number(type);
    // Parents come before the rows that refer to them. The single type number also serves as the
    // kind and vendor id: type 5 with title 10 gives type 5, 'Kind 5' and 'Vendor 5', and title 10
    // points at all three. Media type 1 is not inserted here, so the catalogue has to hold it
    // already.
    return {
        QStringLiteral("INSERT INTO platform (idplatform, nmplatform, visible) VALUES (%1, '%2', True)").arg(p, name),
        QStringLiteral("INSERT INTO type (idtype, nmtype, idplatform) VALUES (%1, 'Type %1', %2)").arg(t, p),
        QStringLiteral("INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (%1, 'Kind %1', %1)").arg(t),
        QStringLiteral("INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (%1, 'Vendor %1', %2)").arg(t, p),
        QStringLiteral("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype) "
                       "VALUES (%1, '%2', 1, %3, %4, %3, %3, 1)")
            .arg(QString::number(title), titleName, t, p),
    };
}

using ViewsTest = ProgramUnderTest;

TEST_F(ViewsTest, StartUpShowsVisiblePlatformsByNameWithTheirTypesAndListsTheFirst)
{
    // Type 3 gives platform 1 a second type whose name sorts before 'Rock'. Platform 6 is hidden,
    // and type 4 hangs below it, so neither may appear in the tree.
    WriteCatalog({
        QStringLiteral("INSERT INTO type (idtype, nmtype, idplatform) VALUES (3, 'Blues', 1)"),
        QStringLiteral("INSERT INTO platform (idplatform, nmplatform, visible) VALUES (6, 'Attic', False)"),
        QStringLiteral("INSERT INTO type (idtype, nmtype, idplatform) VALUES (4, 'Junk', 6)"),
    });
    frmMain& f = Start();

    // A platform's key is "key" plus its id, and a type appends its own "key" part to that: type 3
    // of platform 1 is key1key3. Siblings follow their names rather than their ids, which is why
    // Blues (3) precedes Rock (1).
    EXPECT_EQ(NodeKeys(), (QStringList{"root", "key1", "key1key3", "key1key1", "key4", "key3", "key2", "key2key2",
                                       "key5", "search"}));
    const TreeNodes& nodes = f.TV1.Nodes();
    EXPECT_EQ(nodes(1).Text(), "My cd's");
    EXPECT_EQ(nodes(2).Text(), "Audio");
    EXPECT_EQ(nodes(3).Text(), "Blues");
    EXPECT_EQ(nodes(10).Text(), "search results");
    EXPECT_EQ(nodes(5).Children(), 0) << "a platform without types is a folder without children";
    EXPECT_EQ(nodes(1).Image().toString(), "foldersclosed");
    EXPECT_EQ(nodes(1).SelectedImage().toString(), "foldersopen");
    EXPECT_EQ(nodes(3).Image().toString(), "closefolder");
    EXPECT_EQ(nodes(10).SelectedImage().toString(), "searchopen");

    EXPECT_EQ(SelectedKey(), "key1");
    // Node positions count from 1 and the root takes the first, so the first platform is at 2.
    EXPECT_EQ(gSelectedIndex, 2);
    EXPECT_EQ(gSelectedKey, "key1");
    EXPECT_EQ(RowTexts(), QStringList{"A Night at the Opera"});
    EXPECT_EQ(StatusText(), "00001 item(s) found");
    ASSERT_NE(f.ListView1.SelectedItem(), nullptr);
    EXPECT_TRUE(f.ListView1.ListItems()(1).Selected());

    QStringList captions;
    // Header 1 stands over the row's own text, so SubItems(1) of a row belongs under header 2,
    // "By".
    for (int c = 1; c <= f.ListView1.ColumnHeaders().Count(); ++c)
        captions << f.ListView1.ColumnHeaders()(c).Text();
    EXPECT_EQ(captions, (QStringList{"Title", "By", "Type", "Kind", "Nr cd's", "Mediatype"}));
    EXPECT_FALSE(f.ListView1.Sorted());
}

TEST_F(ViewsTest, PlatformsOfTheSameNameEachGetTheirOwnFolderWithTheirOwnTypes)
{
    // The new platform shares the name of platform 1. Only the ids in the keys tell the two apart;
    // grouping by name would mix their types and titles.
    WriteCatalog(PlatformWithTitle(6, QStringLiteral("Audio"), 5, 10, QStringLiteral("Kind of Blue")));
    Start();

    EXPECT_EQ(NodeKeys().mid(0, 5), (QStringList{"root", "key1", "key1key1", "key6", "key6key5"}));
    ClickNode(QStringLiteral("key6"));
    EXPECT_EQ(RowTexts(), QStringList{"Kind of Blue"});
    ClickNode(QStringLiteral("key1"));
    EXPECT_EQ(RowTexts(), QStringList{"A Night at the Opera"});
}

TEST_F(ViewsTest, FoldersWithIdsBeyondSixteenBitsListTheirTitles)
{
    // None of the three ids survives a signed 16-bit integer: 40000 would become -25536, 70000
    // would become 4464 and 100000 would become -31072.
    WriteCatalog(PlatformWithTitle(40000, QStringLiteral("Reels"), 70000, 100000, QStringLiteral("Big Reel")));
    Start();

    for (const char* key : {"root", "key40000", "key40000key70000"}) {
        SCOPED_TRACE(key);
        ClickNode(QString::fromLatin1(key));
        EXPECT_TRUE(RowTexts().contains("Big Reel"));
    }
    // The loop ends on the type folder, which holds just this title, so row 1 must be it and its
    // tag must carry the full id.
    EXPECT_EQ(Main().ListView1.ListItems()(1).Tag(), "100000");
}

TEST_F(ViewsTest, FolderClicksAndRenameAreIgnoredWhileTheListFills)
{
    WriteCatalog();
    Start();
    FocusList();
    DialogScript boxes;  // a rename prompt would be an unexpected box

    // The fill yields once to the event loop; the user acts right then.
    bool acted = false;
    // The timer is queued before the click, so it fires at the fill's own yield. The pointer check
    // inside confirms that the fill is still under way at that moment.
    QTimer::singleShot(0, [&] {
        acted = true;
        EXPECT_NE(Main().MousePointer(), vbArrow);
        ClickNode(QStringLiteral("key2"));
        ListKey(Qt::Key_F2);
    });
    ClickNode(QStringLiteral("root"));
    // Runs whatever the ignored click or key might have left queued, so that a late effect would
    // show in the checks below.
    DoEvents();

    EXPECT_TRUE(acted);
    EXPECT_EQ(gSelectedKey, "root");
    EXPECT_EQ(SelectedKey(), "root") << "the tree shows the folder listed";
    EXPECT_EQ(RowTexts(), (QStringList{"A Night at the Opera", "Disk Tools"}));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(Main().MousePointer(), vbArrow);

    // Once the fill is done, the same click and key act again.
    ClickNode(QStringLiteral("key2"));
    DoEvents();
    EXPECT_EQ(RowTexts(), QStringList{"Disk Tools"});
    FocusList();
    // No box has been counted up to here, so a count of 1 afterwards is the rename prompt alone.
    boxes.cancelInput();
    ListKey(Qt::Key_F2);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(ViewsTest, WithoutVisiblePlatformsStartUpSelectsSearchResultsAndOpensTheSearchDialog)
{
    WriteCatalog({QStringLiteral("UPDATE platform SET visible = False")});
    frmMain& f = Start();

    EXPECT_EQ(NodeKeys(), (QStringList{"root", "search"}));
    EXPECT_EQ(SelectedKey(), "search");
    EXPECT_EQ(f.ListView1.ListItems().Count(), 0);
    EXPECT_EQ(StatusText(), "00000 item(s) found");
    // Get can itself bring a form into being, so whether the dialog was loaded has to be asked
    // first.
    ASSERT_TRUE(Forms::IsLoaded<frmFind>());
    EXPECT_TRUE(Forms::Get<frmFind>().Visible());
}

TEST_F(ViewsTest, TitleRowsCarryKeyTagIconAndColumnTextsWithNullShownEmpty)
{
    QStringList more = PlatformWithTitle(7, QStringLiteral("Laserdisc"), 5, 3, QStringLiteral("Koyaanisqatsi"));
    // These statements change or refer to rows that the helper's statements insert, so they must
    // come after them.
    more << QStringLiteral("UPDATE title SET nrcds = 3 WHERE idcd = 3")
         << QStringLiteral("UPDATE vendor SET nmvendor = NULL WHERE idvendor = 5")
         << QStringLiteral("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype) "
                           "VALUES (4, NULL, NULL, 5, 7, 5, 5, 1)");
    WriteCatalog(more);
    frmMain& f = Start();
    ClickNode(QStringLiteral("root"));

    // Ordered by platform name, then title (an absent title first).
    EXPECT_EQ(RowTexts(), (QStringList{"A Night at the Opera", "", "Koyaanisqatsi", "Disk Tools"}));
    const ListItems& rows = f.ListView1.ListItems();
    struct Expected {
        const char* key;
        int icon;
        QStringList columns;
    };
    // Title 4 has no disc count, and its column must be empty rather than "0". Both rows of
    // platform 7 carry icon 6, so the icon number is not simply the platform id.
    const Expected expected[] = {
        {"id1", 1, {"Queen", "Rock", "Classic Rock", "1", "CD-ROM"}},
        {"id4", 6, {"", "Type 5", "Kind 5", "", "CD-ROM"}},
        {"id3", 6, {"", "Type 5", "Kind 5", "3", "CD-ROM"}},
        {"id2", 2, {"Acme", "Tools", "Backup", "2", "CD-ROM"}},
    };
    // The loop reads rows 1 to 4, so a wrong count has to stop the test here.
    ASSERT_EQ(rows.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        const ListItem& row = rows(i + 1);
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(row.Key(), expected[i].key);
        // Dropping the two letters of "id" leaves the title id: "id4" gives "4".
        EXPECT_EQ(row.Tag(), QString::fromLatin1(expected[i].key).mid(2));
        EXPECT_EQ(row.SmallIcon().toLong(), expected[i].icon);
        QStringList columns;
        for (int c = 1; c <= 5; ++c)
            columns << row.SubItems(c);
        EXPECT_EQ(columns, expected[i].columns);
    }
    EXPECT_EQ(StatusText(), "00004 item(s) found");
}

TEST_F(ViewsTest, IdsAbove16BitsInFolderKeysListTheirOwnTitles)
{
    // The title id is small here, so a failure points to the platform or type id taken from the
    // folder key.
    WriteCatalog(PlatformWithTitle(40000, QStringLiteral("Wax Cylinders"), 70000, 3, QStringLiteral("Edison Test")));
    Start();

    ASSERT_TRUE(NodeKeys().contains("key40000key70000"));
    ClickNode(QStringLiteral("key40000"));
    EXPECT_EQ(RowTexts(), QStringList{"Edison Test"});
    ClickNode(QStringLiteral("key40000key70000"));
    EXPECT_EQ(RowTexts(), QStringList{"Edison Test"});
}

TEST_F(ViewsTest, RebuildingTheTreeSelectsByKeyThenByIndexThenTheSearchFolder)
{
    WriteCatalog();
    frmMain& f = Start();

    struct Case {
        const char* key;
        int16_t index;
        const char* selected;
    };
    // The tree has nine nodes here: root, key1, key1key1, key4, key3, key2, key2key2, key5 and
    // search. Position 3 is therefore key1key1, position 4 is key4, and 99 lies past the end.
    const Case cases[] = {
        {"key2key2", 1, "key2key2"},   // the key wins over the index
        {"key9", 3, "key1key1"},       // a folder that is gone: its position
        {"", 4, "key4"},
        {"gone", 99, "search"},        // fewer nodes than that: the last one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        FillFolderTree(c.index, QString::fromLatin1(c.key));
        EXPECT_EQ(SelectedKey(), c.selected);
        EXPECT_EQ(gSelectedKey, c.selected);
        // The global must hold the position of the node finally selected, not the index passed in:
        // the first case passes 1 but ends on node 7.
        EXPECT_EQ(f.TV1.Nodes()(gSelectedIndex).Key(), c.selected);
        const Node* parent = f.TV1.SelectedItem()->Parent();
        EXPECT_TRUE(!parent || parent->Expanded()) << "the selected folder is made visible";
    }

    FillFolderTree(1, QString());
    EXPECT_EQ(SelectedKey(), "root");
    EXPECT_TRUE(f.TV1.Nodes()(1).Expanded()) << "a rebuild ending on the root shows its first child";
}

TEST_F(ViewsTest, TheListedFolderReloadsOnlyWhenForced)
{
    WriteCatalog();
    Start();
    // The row goes straight into the database, so the list can show it only after a real reload.
    gDatabase->Execute(QStringLiteral("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, "
                                      "idmediatype) VALUES (5, 'Jazz', 1, 1, 1, 1, 1, 1)"));

    // This flag alone does not make FillTitleList reload a folder that is already listed, yet the
    // call still clears it.
    gListChanged = true;
    FillTitleList(-1);
    EXPECT_EQ(RowTexts(), QStringList{"A Night at the Opera"}) << "already listed";
    EXPECT_FALSE(gListChanged);

    // This text matches no folder key, so the selected folder no longer counts as the one listed
    // last.
    gLastKey = QStringLiteral("forcechange");
    FillTitleList(-1);
    EXPECT_EQ(RowTexts(), (QStringList{"A Night at the Opera", "Jazz"}));
    // The argument is the id of the title to select after the fill: 5 picks Jazz, which is in row
    // 2.
    FillTitleList(5);
    EXPECT_EQ(Main().ListView1.SelectedItem()->Text(), "Jazz") << "forcechange stays until a folder click";

    // Putting the real key back ends the forcing, so the reload below can come only from
    // SelectFolderNode itself.
    gLastKey = QStringLiteral("key1");
    gDatabase->Execute(QStringLiteral("DELETE FROM title WHERE idcd = 5"));
    SelectFolderNode(2);
    EXPECT_EQ(RowTexts(), QStringList{"A Night at the Opera"}) << "SelectFolderNode always reloads";
}

TEST_F(ViewsTest, AnEmptyFolderListsNothingAndKeepsTheColumnWidths)
{
    WriteCatalog();
    frmMain& f = Start();
    // Taken while a title is listed, to compare with the widths after the empty fill.
    QList<int> widths;
    for (int c = 0; c < Header()->count(); ++c)
        widths << Header()->sectionSize(c);

    ClickNode(QStringLiteral("key4"));

    EXPECT_EQ(f.ListView1.ListItems().Count(), 0);
    EXPECT_EQ(StatusText(), "00000 item(s) found");
    EXPECT_EQ(f.ListView1.SelectedItem(), nullptr);
    for (int c = 0; c < Header()->count(); ++c)
        EXPECT_EQ(Header()->sectionSize(c), widths[c]) << "column " << c;
    // A fill without rows must also put the pointer back.
    EXPECT_EQ(f.MousePointer(), vbArrow);
}

TEST_F(ViewsTest, TheSearchFolderListsTheStoredSearchAndARefusedOneListsNothing)
{
    WriteCatalog();
    Start();

    // The query joins the lookup tables because the list takes its columns from them as well as
    // from title. The asterisks are the Access-style wildcard, so of the two titles only Disk
    // Tools matches.
    gSearchSQL = QStringLiteral(
        "Select * from title,vendor,platform,type,specific,mediatype where title.idvendor = vendor.idvendor and "
        "title.idplatform = platform.idplatform and title.idtype = type.idtype and title.idspecific = "
        "specific.idspecific and title.idmediatype = mediatype.idmediatype and title.nmcd like '*Tools*'");
    ClickNode(QStringLiteral("search"));
    EXPECT_EQ(RowTexts(), QStringList{"Disk Tools"});

    gSearchSQL = QStringLiteral("select * from nosuchtable");
    DialogScript boxes;
    boxes.answer(vbOK);
    // The search folder is the last node, so the node count is its position. It is already the
    // listed folder, and SelectFolderNode reloads regardless.
    SelectFolderNode(int16_t(Main().TV1.Nodes().Count()));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.startsWith(QStringLiteral("The search could not be run:")));
    EXPECT_EQ(RowTexts(), QStringList{}) << "not the previous folder's rows";
    EXPECT_EQ(StatusText(), "00000 item(s) found");
    EXPECT_FALSE(Forms::IsLoaded<frmFind>()) << "a stored search opens no dialog";
}

TEST_F(ViewsTest, RefreshViewsRebuildsTheTreeAndReloadsTheListAsTheFlagsAsk)
{
    WriteCatalog();
    Start();
    // The new type belongs to key4, which comes after key1, so the rebuild leaves key1 at position
    // 2.
    gDatabase->Execute(QStringLiteral("INSERT INTO type (idtype, nmtype, idplatform) VALUES (8, 'Arcade', 4)"));
    gDatabase->Execute(QStringLiteral("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, "
                                      "idspecific, idmediatype) VALUES (5, 'Jazz', 1, 1, 1, 1, 1, 1)"));

    // Only the tree flag is set, so Jazz must stay out of the list until the list flag is set
    // further down.
    gTreeChanged = true;
    RefreshViews();
    EXPECT_TRUE(NodeKeys().contains("key4key8"));
    EXPECT_EQ(SelectedKey(), "key1") << "the same node position";
    EXPECT_EQ(RowTexts(), QStringList{"A Night at the Opera"}) << "a tree rebuild alone keeps the list";
    EXPECT_FALSE(gTreeChanged);

    gListChanged = true;
    RefreshViews();
    EXPECT_EQ(RowTexts(), (QStringList{"A Night at the Opera", "Jazz"}));
    EXPECT_FALSE(gListChanged);
}

TEST_F(ViewsTest, SelectTitleItemMarksTheRowOfTheTitleAndIgnoresUnknownIds)
{
    WriteCatalog();
    frmMain& f = Start();
    ClickNode(QStringLiteral("root"));

    SelectTitleItem(2);
    ASSERT_NE(f.ListView1.SelectedItem(), nullptr);
    EXPECT_EQ(f.ListView1.SelectedItem()->Tag(), "2");
    EXPECT_TRUE(f.ListView1.SelectedItem()->Selected());
    // No row has this id; the selection must stay on title 2 instead of being cleared.
    SelectTitleItem(99);
    EXPECT_EQ(f.ListView1.SelectedItem()->Tag(), "2");
}

TEST_F(ViewsTest, TheItemCountKeepsAtLeastFiveDigits)
{
    WriteCatalog();
    Start();
    // Five digits are a minimum width, not a limit: 7 is padded to 00007, while 123456 keeps all
    // six digits. That last count also lies beyond 32767, the largest signed 16-bit value.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "00000 item(s) found"}, {7, "00007 item(s) found"}, {32767, "32767 item(s) found"},
        {123456, "123456 item(s) found"}};
    for (const auto& [count, text] : cases) {
        SetItemCountText(count);
        EXPECT_EQ(StatusText(), text);
    }
}

} // namespace
