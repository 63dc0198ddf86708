#include "support/program_harness.h"

#include "core/shared_state.h"
#include "platform/runtime/dialogs.h"

#include <QTest>
#include <QTreeWidget>

namespace {

// The sample collection's tree: root, key1 (Audio), key1key1 (Rock), key4
// (Console Games), key3 (Data Discs), key2 (PC Software), key2key2 (Tools),
// key5 (Video), search. Start-up lists Audio.
using FolderCommandsTest = ProgramUnderTest;

// Joins title to its five lookup tables, so a title appears only if its vendor, platform, type,
// specific and media type rows all exist.
const QString kAllTitles = QStringLiteral(
    "Select * from title,vendor,platform,type,specific,mediatype where title.idvendor = vendor.idvendor and "
    "title.idplatform = platform.idplatform and title.idtype = type.idtype and title.idspecific = "
    "specific.idspecific and title.idmediatype = mediatype.idmediatype");

// The click must leave the timer off, so that the key presses further down are what switches it
// on.
TEST_F(FolderCommandsTest, ClickedFoldersListAtOnceArrowKeysOnlyAfterTheTimer)
{
    WriteCatalog();
    frmMain& f = Start();

    ClickNode(QStringLiteral("key2"));
    EXPECT_EQ(RowTexts(), QStringList{"Disk Tools"});
    EXPECT_FALSE(f.tmrWait.Enabled());

    FocusTree();
    TreeKey(Qt::Key_Up);   // to Data Discs
    TreeKey(Qt::Key_Up);   // to Console Games
    EXPECT_EQ(SelectedKey(), "key4");
    // The selection and gSelectedKey follow the keys at once; the list and gLastKey catch up when
    // the timer fires.
    EXPECT_EQ(gSelectedKey, "key4");
    EXPECT_EQ(RowTexts(), QStringList{"Disk Tools"}) << "nothing loaded while the keys move";
    EXPECT_TRUE(f.tmrWait.Enabled());
    EXPECT_EQ(f.tmrWait.Interval(), 800);

    // Firing the timer by hand avoids a real wait of 800 ms. It switches itself off and lists
    // Console Games, which holds no titles, so the old row has to disappear.
    f.tmrWait.Tick();
    EXPECT_FALSE(f.tmrWait.Enabled());
    EXPECT_EQ(RowTexts(), QStringList{});
    EXPECT_EQ(gLastKey, "key4");
}

// Audio stays selected and listed throughout, so a menu state taken from the selected folder
// instead of the clicked one would fail in the first four cases.
TEST_F(FolderCommandsTest, TheTreeMenuOffersWhatTheRightClickedFolderAllows)
{
    WriteCatalog();
    frmMain& f = Start();
    struct Case {
        const char* folder;   // empty: beside the folders (the selected one, Audio)
        std::vector<bool> enabled;   // open, new, rename, delete, hide, search, maintenance
    };
    const Case cases[] = {
        {"root", {true, true, false, false, false, false, true}},
        {"key2", {true, true, true, true, true, false, true}},
        {"key2key2", {true, true, true, true, false, false, true}},
        {"search", {false, false, false, false, false, false, true}},
        {"", {true, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString key = QString::fromLatin1(c.folder);
        std::vector<bool> enabled;
        // The callback runs while the menu is open: it reads the seven items in the order of
        // Case::enabled and then has to close the menu itself.
        RightClickTree(key.isEmpty() ? BelowLastNode() : NodePoint(key), [&] {
            for (const Menu* m : {&f.mnuReadRecordsFromFolder, &f.mnuAddFolder, &f.mnuRenameFolder,
                                  &f.mnuDeleteFolder, &f.mnuHideFolder, &f.mnuSearchCD2, &f.mnuTreeviewMaintenance})
                enabled.push_back(m->Enabled());
            CloseMenu();
        });
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(SelectedKey(), "key1") << "a right-click selects nothing";
        EXPECT_EQ(RowTexts(), QStringList{"A Night at the Opera"});
        EXPECT_EQ(f.TV1.DropHighlight(), nullptr);
    }
}

TEST_F(FolderCommandsTest, OpenListsTheRightClickedFolderAtOnceAndTheListedOneNotAgain)
{
    WriteCatalog();
    frmMain& f = Start();

    RightClickTree(NodePoint(QStringLiteral("key2")), [] { ChooseMenuItem('o'); });
    EXPECT_EQ(SelectedKey(), "key2");
    // Positions count from 1 in display order with the root first: root 1, key1 2, key1key1 3,
    // key4 4, key3 5, key2 6.
    EXPECT_EQ(gSelectedIndex, 6);
    EXPECT_EQ(RowTexts(), QStringList{"Disk Tools"});
    EXPECT_FALSE(f.tmrWait.Enabled());

    // Adds a second title to platform 2 behind the window's back. A reload would show it, so the
    // unchanged single row proves that the second Open did not query again.
    gDatabase->Execute(QStringLiteral("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, "
                                      "idmediatype) VALUES (5, 'Backup Suite', 1, 2, 2, 2, 2, 1)"));
    RightClickTree(NodePoint(QStringLiteral("key2")), [] { ChooseMenuItem('o'); });
    EXPECT_EQ(RowTexts(), QStringList{"Disk Tools"}) << "the folder already listed loads nothing";
}

TEST_F(FolderCommandsTest, HidingAnotherPlatformKeepsTheSelectedFolderAtItsNewPosition)
{
    WriteCatalog();
    frmMain& f = Start();
    struct Case {
        const char* selected;
        const char* hidden;
        int16_t index;   // of the selected folder afterwards
    };
    const Case cases[] = {
        {"key1", "key2", 2},   // after the selected one: same position
        {"key5", "key4", 5},   // before it: one up
    };
    // Both cases run in the same window, so the second starts without PC Software and its type.
    // Video has then moved from 8 to 6, and hiding Console Games in front of it makes that 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden);
        ClickNode(QString::fromLatin1(c.selected));
        // The name is read now because the node is gone once the platform is hidden, and the
        // prompt is compared with it later.
        const QString name = f.TV1.Nodes()(QString::fromLatin1(c.hidden)).Text();
        DialogScript script;
        script.answer(vbYes);
        RightClickTree(NodePoint(QString::fromLatin1(c.hidden)), [] { ChooseMenuItem('h'); });

        ASSERT_EQ(script.count(), 1);
        EXPECT_EQ(script.last().prompt, QStringLiteral("Are you sure you want to hide this platform?\r\n\r\n") + name);
        EXPECT_EQ(script.last().title, "Hide platform");
        EXPECT_EQ(script.last().buttons, vbYesNoCancel | vbQuestion);
        EXPECT_FALSE(NodeKeys().contains(QString::fromLatin1(c.hidden)));
        EXPECT_EQ(SelectedKey(), c.selected);
        EXPECT_EQ(gSelectedIndex, c.index);
        EXPECT_FALSE(f.tmrWait.Enabled());
        // Cuts "key" off a platform's node key to get its id, so "key2" gives "2". This works for
        // platform keys only, as a type key such as "key2key2" holds two ids.
        const QString id = QString::fromLatin1(c.hidden).mid(3);
        EXPECT_EQ(Scalar(QStringLiteral("select visible from platform where idplatform = ") + id), "False");
    }
    EXPECT_FALSE(NodeKeys().contains("key2key2")) << "the types go with their platform";
}

// Unlike hiding another platform, this removes the selected node itself, so the selection has to
// move and the list has to be filled anew.
TEST_F(FolderCommandsTest, HidingTheListedPlatformListsWhatTheTreeSelectsInstead)
{
    WriteCatalog();
    frmMain& f = Start();
    ClickNode(QStringLiteral("key2"));

    {
        // The inner block ends the first script before the second one is created, so each answer
        // belongs to its own attempt.
        DialogScript script;
        script.answer(vbNo);
        RightClickTree(NodePoint(QStringLiteral("key2")), [] { ChooseMenuItem('h'); });
        EXPECT_TRUE(NodeKeys().contains("key2")) << "only Yes hides";
    }
    DialogScript script;
    script.answer(vbYes);
    RightClickTree(NodePoint(QStringLiteral("key2")), [] { ChooseMenuItem('h'); });

    EXPECT_FALSE(NodeKeys().contains("key2"));
    // The selection goes to the root, not to the folder that moves up into the hidden one's
    // position, and the new listing waits for the timer.
    EXPECT_EQ(SelectedKey(), "root");
    EXPECT_EQ(gSelectedKey, "root");
    ASSERT_TRUE(f.tmrWait.Enabled());
    f.tmrWait.Tick();
    // The root lists the titles of every platform, hidden ones included.
    EXPECT_EQ(RowTexts(), (QStringList{"A Night at the Opera", "Disk Tools"}));
}

TEST_F(FolderCommandsTest, InsertOnATypeFolderAddsATypeToItsPlatform)
{
    WriteCatalog();
    Start();
    ClickNode(QStringLiteral("key2key2"));
    FocusTree();
    DialogScript script;
    script.answerText(QStringLiteral("Utilities"));

    TreeKey(Qt::Key_Insert);

    ASSERT_EQ(script.count(), 1);
    // The database assigns the new id, so the test looks it up by name and builds the expected
    // node key from it: platform 2 and id 7 would give "key2key7".
    const QString id = Scalar(QStringLiteral("select idtype from type where nmtype = 'Utilities'"));
    EXPECT_EQ(Scalar(QStringLiteral("select idplatform from type where nmtype = 'Utilities'")), "2");
    EXPECT_TRUE(NodeKeys().contains(QStringLiteral("key2key") + id));
    EXPECT_EQ(SelectedKey(), "key2key2") << "the selected folder stays selected";
}

TEST_F(FolderCommandsTest, DeleteOnTheRootOrSearchResultsDoesNothing)
{
    WriteCatalog();
    Start();
    // The complete key list is the reference: comparing it after each key press catches a removed
    // node as well as a reordered one.
    const QStringList before = NodeKeys();
    for (const char* key : {"root", "search"}) {
        SCOPED_TRACE(key);
        gSearchSQL = kAllTitles;   // no search dialog
        ClickNode(QString::fromLatin1(key));
        FocusTree();
        DialogScript script;   // any box fails the test
        TreeKey(Qt::Key_Delete);
        EXPECT_EQ(script.count(), 0);
        EXPECT_EQ(NodeKeys(), before);
    }
}

// The deleted folder stood at position 7. Without it the seventh node is key5, so the selection
// lands on Video, a different platform, and not on the parent PC Software.
TEST_F(FolderCommandsTest, DeletingATypeFolderRebuildsTheTreeAndMovesToTheFolderAtItsPosition)
{
    WriteCatalog();
    frmMain& f = Start();
    ClickNode(QStringLiteral("key2key2"));
    FocusTree();
    DialogScript script;
    script.answer(vbYes).answer(vbYes);   // the deletion, and its title with it

    TreeKey(Qt::Key_Delete);

    EXPECT_EQ(script.count(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from type where idtype = 2")), "0");
    EXPECT_EQ(NodeKeys(), (QStringList{"root", "key1", "key1key1", "key4", "key3", "key2", "key5", "search"}));
    EXPECT_EQ(SelectedKey(), "key5");
    EXPECT_TRUE(f.tmrWait.Enabled()) << "the folder now selected is listed after the delay";
}

// Platforms are sorted by name, so "Retro Games" moves key4 from behind Audio to a place between
// PC Software and Video. The selection has to follow the key: the position changes from 4 to 7.
TEST_F(FolderCommandsTest, F2RenamesAPlatformAndTheTreeKeepsItSelected)
{
    WriteCatalog();
    frmMain& f = Start();
    ClickNode(QStringLiteral("key4"));
    FocusTree();
    DialogScript script;
    script.answerText(QStringLiteral("Retro Games"));

    TreeKey(Qt::Key_F2);

    EXPECT_EQ(f.TV1.Nodes()(QStringLiteral("key4")).Text(), "Retro Games");
    EXPECT_EQ(NodeKeys(), (QStringList{"root", "key1", "key1key1", "key3", "key2", "key2key2", "key4", "key5", "search"}));
    EXPECT_EQ(SelectedKey(), "key4");
    EXPECT_EQ(gSelectedIndex, 7);
}

TEST_F(FolderCommandsTest, CollapsingTheSelectedTypesPlatformSelectsAndListsThePlatform)
{
    WriteCatalog();
    frmMain& f = Start();
    ClickNode(QStringLiteral("key2key2"));
    ASSERT_EQ(RowTexts(), QStringList{"Disk Tools"});

    QTreeWidget* tree = Tree();
    // Child numbers count from 0 and only direct children of the root count: Audio 0, Console
    // Games 1, Data Discs 2, PC Software 3. Collapsing hides the selected type, so the selection
    // must move up to its platform, and the timer is left to do the listing.
    tree->collapseItem(tree->topLevelItem(0)->child(3));   // PC Software

    EXPECT_EQ(SelectedKey(), "key2");
    EXPECT_EQ(gSelectedKey, "key2");
    EXPECT_TRUE(f.tmrWait.Enabled());
}

} // namespace
