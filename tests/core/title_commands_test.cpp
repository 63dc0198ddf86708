/*
 * Drives the main window's title list with simulated keys, header clicks and right clicks, and in
 * one test by a direct call to DeleteCD, then compares the boxes shown, the rows in the list and
 * the rows in the database. The fixture writes a catalogue, starts the program on it and leaves
 * the list focused with row 1 marked, the state the delete and rename commands act on. A
 * DialogScript has to hold its answers before the command runs, because the box is answered while
 * the key or menu choice is still being handled. Checks on the tables and on the list are kept
 * side by side, since a command could change one and not the other.
 */
#include "support/program_harness.h"

#include "core/shared_state.h"
#include "core/views.h"
#include "platform/runtime/dialogs.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeWidget>
#include <QTest>

#include <optional>

namespace {

// The whole collection listed (root folder), the list focused and row 1
// clicked, as a user about to act on "A Night at the Opera".
class TitleCommandsTest : public ProgramUnderTest {
protected:
    // Leaves the program ready for a command on row 1. The catalogue is written first because
    // start-up reads it; the folder is chosen before the click because that fills the list. The
    // statements in `more` add tables or rows to the catalogue before the program sees it.
    frmMain& StartOnRoot(const QStringList& more = {}, const catalog::SchemaOptions& options = {})
    {
        WriteCatalog(more, true, options);
        frmMain& f = Start();
        SelectFolderNode(1);
        FocusList();
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {}, RowPoint(1));
        return f;
    }

    // Columns count from 1 here but header sections count from 0, so column 5 is section 4. The
    // click lands in the middle: a section that begins at x = 200 and is 80 wide is hit at 240.
    // Near an edge, a header view may take the press as the start of a resize instead of a sort.
    void ClickHeader(int column)
    {
        QHeaderView* h = Header();
        const int x = h->sectionViewportPosition(column - 1) + h->sectionSize(column - 1) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    }

    // Both counts come back as text, so they are compared with "2" or "3", not with numbers. The
    // basic collection has two titles, and title 1 has three tracks.
    QString TitleCount() const { return Scalar(QStringLiteral("select count(*) from title")); }
    QString TrackCount() const { return Scalar(QStringLiteral("select count(*) from Tracks where idcd = 1")); }
};

TEST_F(TitleCommandsTest, DeleteKeyAnsweredYesRemovesTheTitleItsTracksAndItsRow)
{
    StartOnRoot();
    ASSERT_EQ(gCurrentTitleId, 1);
    DialogScript script;
    script.answer(vbYes);

    ListKey(Qt::Key_Delete);

    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().prompt, "Are you sure you want to delete A Night at the Opera?");
    EXPECT_EQ(script.last().title, "Confirm CD delete");
    EXPECT_EQ(script.last().buttons, vbYesNoCancel | vbQuestion);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from title where idcd = 1")), "0");
    EXPECT_EQ(TrackCount(), "0");
    EXPECT_EQ(RowTexts(), QStringList{"Disk Tools"});
    // The id outlives the row: gCurrentTitleId still names a title that the table no longer holds,
    // so its value is no proof that the title exists.
    EXPECT_EQ(gCurrentTitleId, 1) << "the deleted title's id";
}

// Both answers run in one started program, so the second pass also shows that No left the row
// marked and the list focused: otherwise Delete would ask nothing.
TEST_F(TitleCommandsTest, DeleteAnsweredOtherThanYesDeletesNothing)
{
    StartOnRoot();
    for (int answer : {vbNo, vbCancel}) {
        DialogScript script;
        script.answer(answer);
        ListKey(Qt::Key_Delete);
        EXPECT_EQ(script.count(), 1);
        EXPECT_EQ(TitleCount(), "2");
        EXPECT_EQ(RowTexts().size(), 2);
    }
}

TEST_F(TitleCommandsTest, DeleteAsksNothingWhileBusyAfterTheTreeHadTheFocusOrWithoutAMarkedRow)
{
    frmMain& f = StartOnRoot();
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"busy", [&] { f.SetMousePointer(vbHourglass); }},
        {"tree focused last", [&] { FocusTree(); }},
        {"no marked row", [&] { f.ListView1.SelectedItem()->SetSelected(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the list focus that the tree case takes away; the pointer and the mark are put
        // back at the end of each pass. Each case therefore breaks one condition only.
        FocusList();
        c.arrange();
        DialogScript script;   // any box fails the test
        // Called directly and not by key, so it is the command's own conditions that are tested,
        // whatever the key handling does before it.
        f.DeleteCD();
        EXPECT_EQ(script.count(), 0);
        EXPECT_EQ(TitleCount(), "2");
        f.SetMousePointer(vbArrow);
        f.ListView1.ListItems()(1).SetSelected(true);
    }
}

TEST_F(TitleCommandsTest, AFailedDeletionKeepsTheTitleWithAllItsTracks)
{
    // A row elsewhere that refers to the title makes the title's own delete fail
    // after its tracks were already deleted.
    StartOnRoot({QStringLiteral("CREATE TABLE loan (idcd INTEGER REFERENCES title (idcd))"),
                 QStringLiteral("INSERT INTO loan (idcd) VALUES (1)")});
    DialogScript script;
    // Yes goes to the question, OK to the error box that follows the failed delete.
    script.answer(vbYes).answer(vbOK);

    ListKey(Qt::Key_Delete);

    ASSERT_EQ(script.count(), 2);
    EXPECT_EQ(script.last().title, "Error occured when trying to delete A Night at the Opera");
    EXPECT_EQ(script.last().icon, vbCritical);
    // Three tracks show that their deletion was undone together with the title's. Were the two
    // deletes independent, the count would be 0 beside a title that still exists.
    EXPECT_EQ(TrackCount(), "3");
    EXPECT_EQ(TitleCount(), "2");
    EXPECT_EQ(RowTexts().size(), 2);
}

TEST_F(TitleCommandsTest, RenameByF2TrimsCutsAndIgnoresEmptyOrUnchangedAnswers)
{
    catalog::SchemaOptions options;
    options.titleSize = 20;   // "A Night at the Opera" fills it exactly
    frmMain& f = StartOnRoot({}, options);

    struct Case {
        const char* name;
        std::optional<QString> answer;   // nullopt: Cancel
        const char* stored;
    };
    // The cases build on each other, as all rename title 1. The first three leave the name alone,
    // three blanks counting as empty once trimmed. The last answer has 33 characters and keeps its
    // first 20: "Bohemian Rhapsody" is 17, then a blank and "Li".
    const Case cases[] = {
        {"cancelled", std::nullopt, "A Night at the Opera"},
        {"empty", QStringLiteral("   "), "A Night at the Opera"},
        {"unchanged", QStringLiteral("A Night at the Opera"), "A Night at the Opera"},
        {"trimmed", QStringLiteral("  Sheer Heart Attack  "), "Sheer Heart Attack"},
        {"cut to the column", QStringLiteral("Bohemian Rhapsody Live at Wembley"), "Bohemian Rhapsody Li"},
    };
    // The name the next box has to offer as its default; it follows what the previous case stored.
    QString shown = QStringLiteral("A Night at the Opera");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogScript script;
        if (c.answer)
            script.answerText(*c.answer);
        else
            script.cancelInput();
        ListKey(Qt::Key_F2);

        ASSERT_EQ(script.count(), 1);
        EXPECT_EQ(script.last().prompt,
                  QStringLiteral("Please enter a new title for CD ") + shown + QStringLiteral("\r(Max.Length = 20)"));
        EXPECT_EQ(script.last().title, "Rename CD-title");
        EXPECT_EQ(script.last().defaultText, shown);
        EXPECT_EQ(Scalar(QStringLiteral("select nmcd from title where idcd = 1")), c.stored);
        shown = QString::fromLatin1(c.stored);
        // Only the row's text changes: the list is not sorted again.
        EXPECT_EQ(RowTexts(), (QStringList{shown, "Disk Tools"}));
    }
    // The row's key is built from the title's id and not from its name, so the mark is still on
    // id1 after the renames.
    EXPECT_EQ(f.ListView1.SelectedItem()->Key(), "id1");
}

// Delete acts on the release, and only if the list also saw the press. Here the tree gets the
// press, as when the focus moves while the key is held down.
TEST_F(TitleCommandsTest, AKeyWhosePressWasNotSeenInTheListDoesNothing)
{
    StartOnRoot();
    DialogScript script;   // the delete confirmation would fail the test
    QTest::keyPress(Tree(), Qt::Key_Delete);
    QTest::keyRelease(Table(), Qt::Key_Delete);
    EXPECT_EQ(script.count(), 0);
    EXPECT_EQ(TitleCount(), "2");
}

TEST_F(TitleCommandsTest, HeaderClicksSortByTextReverseAndSwitchColumns)
{
    StartOnRoot({
        QStringLiteral("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype) "
                       "VALUES (5, 'Greatest Hits', 10, 1, 1, 1, 1, 1)"),
        QStringLiteral("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype) "
                       "VALUES (6, 'Backup Suite', 9, 2, 2, 2, 2, 1)"),
    });
    frmMain& f = Main();
    // The loaded order is not alphabetical, Greatest Hits standing before Backup Suite, so the
    // sorted orders below can only come from the clicks.
    ASSERT_EQ(RowTexts(), (QStringList{"A Night at the Opera", "Greatest Hits", "Backup Suite", "Disk Tools"}));

    ClickHeader(5);   // "Nr cd's", as text: "10" before "2" before "9"
    EXPECT_TRUE(f.ListView1.Sorted());
    // RowTexts counts columns from 0 and ClickHeader from 1, so 4 and 5 are the same column.
    EXPECT_EQ(RowTexts(4), (QStringList{"1", "10", "2", "9"}));
    ClickHeader(5);
    EXPECT_EQ(RowTexts(4), (QStringList{"9", "2", "10", "1"}));
    // A different column starts ascending again, although the last sort was descending.
    ClickHeader(1);
    EXPECT_EQ(RowTexts(), (QStringList{"A Night at the Opera", "Backup Suite", "Disk Tools", "Greatest Hits"}));
    EXPECT_EQ(f.ListView1.SortOrder(), lvwAscending);

    // The sort stays across reloads.
    ClickHeader(1);
    ClickNode(QStringLiteral("key1"));
    ClickNode(QStringLiteral("root"));
    EXPECT_EQ(RowTexts(), (QStringList{"Greatest Hits", "Disk Tools", "Backup Suite", "A Night at the Opera"}));
}

TEST_F(TitleCommandsTest, RightClickBesideTheRowsDisablesTheRowItemsAndClearsTheMark)
{
    frmMain& f = StartOnRoot();
    std::vector<bool> enabled;
    // The states are read while the menu is open, and the callback has to close it so that the
    // test can go on.
    RightClickList(BelowLastRow(), [&] {
        for (const Menu* m : {&f.mnuViewProperties, &f.mnuNewCD, &f.mnuRenameCD, &f.mnuDeleteCD, &f.mnuSearchCD1,
                              &f.mnuListviewMaintenance})
            enabled.push_back(m->Enabled());
        CloseMenu();
    });
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false, false, true, true}));
    // The list still has a current item but it is not marked. Commands on a row must therefore ask
    // Selected(), as a check for null would let them through.
    ASSERT_NE(f.ListView1.SelectedItem(), nullptr);
    EXPECT_FALSE(f.ListView1.SelectedItem()->Selected());

    DialogScript script;   // with no marked row the list's delete asks nothing
    ListKey(Qt::Key_Delete);
    EXPECT_EQ(script.count(), 0);
}

TEST_F(TitleCommandsTest, RightClickOnARowOffersItsCommandsAndDeleteAsksForThatRow)
{
    frmMain& f = StartOnRoot();
    DialogScript script;
    script.answer(vbNo);
    bool rowItems = false;
    RightClickList(RowPoint(2), [&] {
        rowItems = f.mnuViewProperties.Enabled() && f.mnuRenameCD.Enabled() && f.mnuDeleteCD.Enabled();
        // The letter is the one after & in the caption "&Delete". StartOnRoot clicked row 1, so a
        // question about Disk Tools shows that the right click moved the mark to row 2 first.
        ChooseMenuItem('d');
    });
    EXPECT_TRUE(rowItems);
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().prompt, "Are you sure you want to delete Disk Tools?");
}

// A caption holds a description between two bars and then the menu text with its access key, as in
// "|Delete the CD-title|&Delete"; a lone "-" is a separator. The lists are compared in order, so
// an entry moved or added fails too.
TEST_F(TitleCommandsTest, TheMenusCarryTheirCaptionsWithTheMarkup)
{
    frmMain& f = StartOnRoot();
    QStringList list;
    for (const Menu* m : f.mnuListviewContext.entries())
        list << m->Caption();
    EXPECT_EQ(list, (QStringList{"|View properties|&View properties", "-", "|Add a new CD-title|&New CD-title",
                                 "|Rename the CD-title|Re&name", "|Delete the CD-title|&Delete", "-",
                                 "|Search for CD|&Search", "-", "|Maintenance|&Maintenance"}));
    QStringList tree;
    for (const Menu* m : f.mnuTreeviewContext.entries())
        tree << m->Caption();
    EXPECT_EQ(tree, (QStringList{"|Read records from folder|&Open", "-", "|Add a new folder|&New folder",
                                 "|Rename a folder|Re&name", "|Delete a folder|&Delete", "|Hide a folder|&Hide", "-",
                                 "|Search for CD|&Search", "-", "|Maintenance|&Maintenance"}));
    EXPECT_EQ(f.mnuListviewContext.Caption(), "Invisible Listview contextmenu");
    EXPECT_EQ(f.mnuTreeviewContext.Caption(), "Invisible Treeview Contextmenu");
}

} // namespace
