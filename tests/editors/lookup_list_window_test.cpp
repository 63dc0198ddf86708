/*
 * Drives the lookup window against a temporary catalogue with no main window present, and compares
 * what its lists show with what the database holds and with the flags gTreeChanged and
 * gListChanged. Tests open it modeless and act through selections, keys and buttons. Replies to
 * message and input boxes are queued in the dialog script before the action that asks for them.
 * Those flags also decide whether closing compacts the catalogue, which replaces the shared
 * gDatabase object.
 */
#include "editors/lookup_list_window.h"

#include "core/catalog_db.h"
#include "core/progress_window.h"
#include "core/shared_state.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"

#include "support/catalog_fixture.h"
#include "support/program_harness.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>

namespace {

// The lookup rows the window is tested on: harness::AddMoreLookups
// (platform 1 "Audio" with types "Rock" (specific "Classic Rock") and "Pop"
// (specific "Britpop") and vendors "Queen" and "The Wanderers"; platform 2
// "PC Software" with type "Tools"; a hidden platform 6 "Laser Discs"; media
// types "CD-ROM" (1) and "DVD-R") and a platform 7 "Zip Disks".
void addLookups(dao::Database& db)
{
    harness::AddMoreLookups(db);
    // This platform gets no types or vendors, so selecting it must leave the dependent lists
    // empty. Its name sorts last, which puts it at index 6.
    db.Execute(QStringLiteral("INSERT INTO platform (idplatform, nmplatform, visible) VALUES (7, 'Zip Disks', -1)"));
}

QStringList entries(const ListControl& list)
{
    QStringList texts;
    for (int i = 0; i < list.ListCount(); ++i)
        texts << list.List(i);
    return texts;
}

QString selected(const ListControl& list)
{
    // An index of -1 means nothing is selected and gives an empty string, so a lost selection
    // shows up as a failed comparison.
    return list.ListIndex() >= 0 ? list.List(list.ListIndex()) : QString();
}

class LookupListWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // The catalogue has to be open first, because the following steps work on gDatabase.
        harness::OpenCatalogueWithoutWindows(app.path());
        addLookups(*gDatabase);
        ReadFieldSizes();
        // The title query is set up by hand, as no main window does it here; the closing test
        // later checks that it is reopened with the same text.
        gSQL = QStringLiteral("select * from title");
        gTitles = gDatabase->OpenRecordset(gSQL);
        gSelectedIndex = 1;
    }
    void TearDown() override
    {
        gTreeChanged = gListChanged = false;  // no compaction on the way out
        Forms::Unload<frmDatabase>();
        ResetSharedState();
        SetAppPath(QString());
    }

    // Modeless here, so that the test can go on while it is open.
    frmDatabase& open()
    {
        frmDatabase& w = Forms::Get<frmDatabase>();
        w.Show();
        return w;
    }

    // A key released in a list, as the user types it.
    static void release(ListControl& list, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        list.SetFocus();
        // keyClick sends a press and a release to the Qt widget behind the control, so a handler
        // on key release runs too.
        QTest::keyClick(list.widget(), key, modifiers);
    }

    bool visibleInCatalogue(int id)
    {
        // Asks the database and not the check box, so a passing test shows that the value was
        // really stored. The platform row must exist.
        auto rs = gDatabase->OpenRecordset(QStringLiteral("select visible from platform where idplatform = %1").arg(id));
        return rs->Fields(QStringLiteral("visible")).Value().toBool();
    }

    // Fixture members are built before SetUp and destroyed after TearDown, so the folder is there
    // for as long as the catalogue in it is in use.
    TempFolder app;
    DialogScript boxes;
};

TEST_F(LookupListWindow, ListsEveryLookupSortedAndStartsOnTheFirstPlatform)
{
    frmDatabase& w = open();
    EXPECT_EQ(w.Caption(), QStringLiteral("Database maintenance"));
    EXPECT_EQ(entries(w.cmbPlatform), (QStringList{"Audio", "Console Games", "Data Discs", "Laser Discs",
                                                   "PC Software", "Video", "Zip Disks"}));
    EXPECT_EQ(selected(w.cmbPlatform), QStringLiteral("Audio"));
    EXPECT_EQ(entries(w.lstType), (QStringList{"Pop", "Rock"}));
    EXPECT_EQ(selected(w.lstType), QStringLiteral("Pop"));
    EXPECT_EQ(entries(w.lstSpecific), QStringList{"Britpop"});
    EXPECT_EQ(entries(w.lstVendor), (QStringList{"Queen", "The Wanderers"}));
    EXPECT_EQ(entries(w.cmbMediatype), (QStringList{"CD-ROM", "DVD-R"}));
    EXPECT_EQ(w.cmbMediatype.ListIndex(), 0);
    EXPECT_EQ(w.chkVisiblePlatform.Value(), vbChecked);
    EXPECT_EQ(w.SelectedPlatformId(), 1);
    // ItemData holds the row's id, which is separate from the position: DVD-R is at index 1 and
    // has id 2.
    EXPECT_EQ(w.cmbMediatype.ItemData(1), 2);

    // Following the selection down the lists.
    w.lstType.SetListIndex(1);
    EXPECT_EQ(entries(w.lstSpecific), QStringList{"Classic Rock"});
    // Indexes count in sorted order and are not ids: entry 4 is PC Software, whose idplatform is
    // 2.
    w.cmbPlatform.SetListIndex(4);
    EXPECT_EQ(entries(w.lstType), QStringList{"Tools"});
    EXPECT_EQ(entries(w.lstSpecific), QStringList{"Backup"});
    EXPECT_EQ(entries(w.lstVendor), QStringList{"Acme"});
    w.cmbPlatform.SetListIndex(6);
    EXPECT_TRUE(entries(w.lstType).isEmpty());
    EXPECT_TRUE(entries(w.lstSpecific).isEmpty());
    EXPECT_TRUE(entries(w.lstVendor).isEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(LookupListWindow, TheCheckBoxShowsAndSwitchesAPlatformsVisibility)
{
    frmDatabase& w = open();
    w.cmbPlatform.SetListIndex(3);  // Laser Discs, hidden
    EXPECT_EQ(w.chkVisiblePlatform.Value(), vbUnchecked);
    // Selecting a platform sets the check box from code, which must not be taken for a user's
    // switch; otherwise merely browsing would mark the catalogue as changed.
    EXPECT_FALSE(gTreeChanged || gListChanged);  // showing the value writes nothing

    w.chkVisiblePlatform.SetValue(vbChecked);
    EXPECT_TRUE(visibleInCatalogue(6));
    EXPECT_TRUE(gTreeChanged);
    EXPECT_TRUE(gListChanged);

    w.cmbPlatform.SetListIndex(0);
    EXPECT_EQ(w.chkVisiblePlatform.Value(), vbChecked);
    w.chkVisiblePlatform.SetValue(vbUnchecked);
    EXPECT_FALSE(visibleInCatalogue(1));
}

TEST_F(LookupListWindow, KeysAddRenameAndDeleteInTheListsBesideThePlatforms)
{
    frmDatabase& w = open();

    // The reply is queued first, since the input box opens and is answered while the key is being
    // handled.
    boxes.answerText(QStringLiteral("Ambient"));
    release(w.lstType, Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Add type"));
    EXPECT_EQ(entries(w.lstType), (QStringList{"Ambient", "Pop", "Rock"}));
    EXPECT_EQ(selected(w.lstType), QStringLiteral("Ambient"));
    EXPECT_TRUE(entries(w.lstSpecific).isEmpty());  // the new type's empty list

    boxes.answerText(QStringLiteral("Chill"));
    release(w.lstType, Qt::Key_F2);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Rename type"));
    EXPECT_EQ(entries(w.lstType), (QStringList{"Chill", "Pop", "Rock"}));  // renamed in place

    boxes.answer(vbYes);
    release(w.lstType, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Confirm Delete"));
    EXPECT_EQ(entries(w.lstType), (QStringList{"Pop", "Rock"}));
    EXPECT_EQ(selected(w.lstType), QStringLiteral("Pop"));  // the entry that took its place
    EXPECT_EQ(entries(w.lstSpecific), QStringList{"Britpop"});

    boxes.answerText(QStringLiteral("ACDC"));
    release(w.lstVendor, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(entries(w.lstVendor), (QStringList{"ACDC", "Queen", "The Wanderers"}));
    boxes.answerText(QStringLiteral("Live"));
    // The new entry goes below the selected type, Pop, and so appears next to Britpop.
    release(w.lstSpecific, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(entries(w.lstSpecific), (QStringList{"Britpop", "Live"}));

    // The five keys that follow must open no box. Modifiers have to match exactly: Shift added to
    // Ctrl+Insert, Ctrl added to F2 and Delete without Ctrl are all ignored, and the platform list
    // does not react to Insert or F2.
    const int asked = boxes.count();
    release(w.lstType, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
    release(w.lstType, Qt::Key_F2, Qt::ControlModifier);
    release(w.lstVendor, Qt::Key_Delete);
    release(w.cmbPlatform, Qt::Key_Insert, Qt::ControlModifier);
    release(w.cmbPlatform, Qt::Key_F2);
    EXPECT_EQ(boxes.count(), asked);
}

TEST_F(LookupListWindow, MediaTypeChangesMarkTheListChanged)
{
    frmDatabase& w = open();
    boxes.answerText(QStringLiteral("Blu-ray"));
    release(w.cmbMediatype, Qt::Key_F2);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Rename mediatype"));
    EXPECT_EQ(entries(w.cmbMediatype), (QStringList{"Blu-ray", "DVD-R"}));
    EXPECT_EQ(selected(w.cmbMediatype), QStringLiteral("Blu-ray"));
    // Renaming a media type concerns the title list but not the folders, so just one of the two
    // flags is set.
    EXPECT_TRUE(gListChanged);
    EXPECT_FALSE(gTreeChanged);
}

TEST_F(LookupListWindow, DeletingAPlatformSelectsTheOneThatTookItsPlace)
{
    frmDatabase& w = open();
    w.cmbPlatform.SetListIndex(6);  // Zip Disks, the last
    boxes.answer(vbYes);
    w.picPlatformDel.Click();
    // With seven entries, removing index 6 leaves 0 to 5, so the selection has to step back to 5,
    // which is Video.
    EXPECT_EQ(entries(w.cmbPlatform).size(), 6);
    EXPECT_EQ(selected(w.cmbPlatform), QStringLiteral("Video"));  // the new last entry

    w.cmbPlatform.SetListIndex(3);  // Laser Discs, in the middle
    boxes.answer(vbYes);
    w.picPlatformDel.Click();
    // Here the index stays at 3: the entries below move up by one, and PC Software takes the place
    // of Laser Discs.
    EXPECT_EQ(selected(w.cmbPlatform), QStringLiteral("PC Software"));
    EXPECT_EQ(entries(w.lstType), QStringList{"Tools"});  // its lists follow

    // A built-in platform is refused and stays.
    w.cmbPlatform.SetListIndex(0);
    // A refusal is a plain notice, so it is answered with OK and not Yes. The count stays at 5,
    // which is seven less the two deleted above.
    boxes.answer(vbOK);
    w.picPlatformDel.Click();
    EXPECT_EQ(entries(w.cmbPlatform).size(), 5);
    EXPECT_EQ(selected(w.cmbPlatform), QStringLiteral("Audio"));
}

TEST_F(LookupListWindow, DeletingTheLastTypeEmptiesTheSpecificList)
{
    frmDatabase& w = open();
    w.cmbPlatform.SetListIndex(4);  // PC Software: type Tools with specific Backup
    boxes.answer(vbYes).answer(vbYes);  // delete, and its title with it
    w.picTypeDel.Click();
    EXPECT_TRUE(entries(w.lstType).isEmpty());
    EXPECT_TRUE(entries(w.lstSpecific).isEmpty());
    // With no type left there is no selection, and the id reads -1.
    EXPECT_EQ(w.SelectedTypeId(), -1);
}

TEST_F(LookupListWindow, ListsThatCannotBeReadAreReported)
{
    for (const char* table : {"mediatype", "vendor", "specific"}) {
        SCOPED_TRACE(table);
        // arg replaces both places of %1, so vendor becomes gone_vendor and the window's query on
        // it fails. The rename is undone at the end of each round, so that a single table is
        // missing at a time.
        gDatabase->Execute(QStringLiteral("ALTER TABLE %1 RENAME TO gone_%1").arg(QString::fromLatin1(table)));
        // The script keeps its records across the rounds, so the check is made against the count
        // before opening and not against 1.
        const int before = boxes.count();
        boxes.answer(vbOK);
        frmDatabase& w = open();
        ASSERT_EQ(boxes.count(), before + 1) << "one box for the list that failed";
        EXPECT_EQ(boxes.last().icon, vbCritical);
        EXPECT_TRUE(boxes.last().prompt.contains(QString::fromLatin1(table))) << boxes.last().prompt.toStdString();
        EXPECT_FALSE(entries(w.cmbPlatform).isEmpty()) << "the other lists are still filled";
        Forms::Unload(w);
        gDatabase->Execute(QStringLiteral("ALTER TABLE gone_%1 RENAME TO %1").arg(QString::fromLatin1(table)));
    }
}

TEST_F(LookupListWindow, AddingBelowNoParentIsRefused)
{
    frmDatabase& w = open();
    boxes.answer(vbOK).answer(vbOK).answer(vbOK);
    // Clearing the selection takes away the parent that a new specific entry would need. The
    // platform is cleared further down for the same reason, as types and vendors hang below it.
    w.lstType.SetListIndex(-1);
    w.picSpecificAdd.Click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, DialogRecord::Kind::MsgBox);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Add specific item"));

    w.cmbPlatform.SetListIndex(-1);
    w.picTypeAdd.Click();
    w.picVendorAdd.Click();
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.boxes()[1].title, QStringLiteral("Add type"));
    EXPECT_EQ(boxes.boxes()[2].title, QStringLiteral("Add vendor"));
    for (const DialogRecord& box : boxes.boxes())
        EXPECT_EQ(box.icon, vbExclamation);

    // Makes sure that no type was stored under a placeholder parent, such as the -1 that stands
    // for no selection.
    auto rs = gDatabase->OpenRecordset(QStringLiteral("select * from type where idplatform = 0 or idplatform = -1"));
    EXPECT_TRUE(rs->Eof());
}

TEST_F(LookupListWindow, ClosingCompactsOnlyAfterAChange)
{
    // Compaction puts a new object into gDatabase, so comparing the pointers tells whether it ran.
    const dao::DatabasePtr before = gDatabase;
    open().cmdDone.Press();
    EXPECT_FALSE(Forms::IsLoaded<frmDatabase>());
    EXPECT_EQ(gDatabase, before);  // no compaction, the same catalogue object

    frmDatabase& w = open();
    w.cmbPlatform.SetListIndex(3);
    w.chkVisiblePlatform.SetValue(vbChecked);
    w.cmdDone.Press();
    EXPECT_FALSE(Forms::IsLoaded<frmDatabase>());
    EXPECT_FALSE(Forms::IsLoaded<frmPerformAction>());
    ASSERT_TRUE(gDatabase && gDatabase->IsOpen());
    EXPECT_NE(gDatabase, before);  // compacted and reopened
    ASSERT_TRUE(gTitles);
    // The title recordset belonged to the old catalogue object, so it must have been opened again
    // on the new one with the same query.
    EXPECT_EQ(gTitles->Name(), gSQL);
    // Read through the reopened catalogue, this shows that the change survived the compaction.
    EXPECT_TRUE(visibleInCatalogue(6));
    EXPECT_TRUE(gTreeChanged);  // left for the main window's refresh
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(LookupListWindow, EscClosesTheWindow)
{
    frmDatabase& w = open();
    w.lstVendor.SetFocus();
    // The key goes to the focused list and not to the window, so the window must also react to Esc
    // pressed inside one of its controls.
    QTest::keyClick(w.lstVendor.widget(), Qt::Key_Escape);
    EXPECT_FALSE(Forms::IsLoaded<frmDatabase>());
}

} // namespace
