/*
 * Fills in the search dialog over the running program and checks the statement it builds, the
 * values bound to it and the titles the main window then lists. A press of cmdSearch stores the
 * search in gSearchSQL and gSearchParams and moves the main window to the "search" folder, whose
 * listing takes them over as gSQL and gSQLParams. The dialog is then only hidden, so its fields
 * carry over to the next open() within a test. Loops therefore set again the fields they depend
 * on.
 */
#include "core/search_dialog.h"
#include "core/progress_window.h"
#include "core/search_statement.h"

#include "support/program_harness.h"
#include "core/shared_state.h"

#include <QSet>
#include <QTest>

namespace {

// Compared character by character, so spacing and order count. The joins are inner ones: a title
// without its row in one of the five lookup tables is not found by a search.
const QString kBase = QStringLiteral(
    "Select * from title,vendor,platform,type,specific,mediatype where title.idvendor = vendor.idvendor and "
    "title.idplatform = platform.idplatform and title.idtype = type.idtype and title.idspecific = "
    "specific.idspecific and title.idmediatype = mediatype.idmediatype");
// The ranges close the statement even when nobody touched them; these are the bounds of the
// untouched fields, 0 to 100 for the rating and 0 to 12 for the discs.
const QString kFullRanges =
    QStringLiteral(" and title.rating >= 0 and title.rating <= 100 and title.nrcds >= 0 and title.nrcds <= 12");

class SearchDialog : public ProgramUnderTest {
protected:
    void SetUp() override
    {
        ProgramUnderTest::SetUp();
        WriteCatalog(harness::AddCollection);
        StartProgram();
    }

    // Opens the dialog as the main window does.
    frmFind& open()
    {
        Forms::Get<frmMain>().ShowSearchWindow();
        frmFind& find = Forms::Get<frmFind>();
        // Made active by hand and given its events, because the dialog refills its media types on
        // activation and the tests need that done before they type.
        QApplication::setActiveWindow(find.widget());
        QCoreApplication::processEvents();
        return find;
    }

    // The idcd of every row of the main window's list.
    QSet<int> listed() const
    {
        // Rows count from 1 and carry the idcd in their Tag. A set compares which titles are
        // listed, not their order.
        QSet<int> ids;
        const ListItems& rows = Forms::Get<frmMain>().ListView1.ListItems();
        for (int i = 1; i <= rows.Count(); ++i)
            ids << rows(i).Tag().toInt();
        return ids;
    }
};

// Option 0 searches the selected folder, 1 its whole platform, 2 everything. On "key2key2" option
// 0 asks for platform 2 and type 2, option 1 for platform 2 alone. The root with option 0 adds no
// clause.
TEST_F(SearchDialog, ScopeFollowsTheOptionAndTheSelectedFolder)
{
    const struct {
        const char* folder;
        int option;
        QString clause;
    } cases[] = {
        {"root", 0, {}},
        {"key1", 0, QStringLiteral(" and platform.idplatform = 1")},
        {"key1key1", 0, QStringLiteral(" and platform.idplatform = 1 and title.idtype = 1")},
        {"key2key2", 0, QStringLiteral(" and platform.idplatform = 2 and title.idtype = 2")},
        {"key1", 1, QStringLiteral(" and platform.idplatform = 1")},
        {"key2key2", 1, QStringLiteral(" and platform.idplatform = 2")},
        {"root", 2, {}},
        {"key1key1", 2, {}},
        {"search", 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        SCOPED_TRACE(c.option);
        // The search before has left the tree on "search", so the folder is chosen anew, and
        // before the dialog opens, which sets its options by it.
        SelectFolder(QString::fromLatin1(c.folder));
        frmFind& find = open();
        find.Option1(c.option).SetValue(true);
        find.cmdSearch.Press();
        EXPECT_EQ(gSearchSQL, kBase + c.clause + kFullRanges);
        EXPECT_EQ(gSQL, gSearchSQL);
        EXPECT_EQ(gSelectedKey, QStringLiteral("search"));
        EXPECT_TRUE(Forms::IsLoaded<frmFind>());
        EXPECT_FALSE(find.Visible());
    }
    EXPECT_EQ(boxes.count(), 0);
}

// The text goes in as bound values, so quotes need no doubling. Each is wrapped in asterisks as
// typed: "Rock 'n' *" becomes "*Rock 'n' **", and a single space is a criterion too, "* *". The
// track box brings its own platform 1 clause, even with all platforms chosen.
TEST_F(SearchDialog, CriteriaEnterInTheirOrderAsBoundValues)
{
    frmFind& find = open();
    find.Option1(2).SetValue(true);
    const char* texts[] = {"Rock 'n' *", "Wand?rers", " ", "P'op", "Brit", "50%", "set_up", "Johnny's"};
    for (int i = 0; i < 8; ++i)
        find.Text1(i).SetText(QString::fromUtf8(texts[i]));
    find.cmbMediatype.SetText(QStringLiteral("DVD'"));
    // The ratings are entered the wrong way round, 80 to 20, and come out as 20 to 80. The lower
    // disc bound is no number and falls back to 0, so nothing of its text reaches the statement.
    find.ComboTwo(0).SetListIndex(80);
    find.ComboTwo(1).SetListIndex(20);
    find.ComboTwo(2).SetText(QStringLiteral("3); drop table title; --"));
    find.ComboTwo(3).SetText(QStringLiteral("4"));
    find.cmdSearch.Press();

    EXPECT_EQ(gSearchSQL,
              kBase
                  + QStringLiteral(" and title.nmcd like ? and vendor.nmvendor like ?"
                                   " and label like ? and nmtype like ? and nmspecific like ?"
                                   " and memo like ? and listing like ?"
                                   " and title.idplatform = 1 and title.idcd in (select idcd from tracks where"
                                   " TrackName like ?) and nmmediatype like ?"
                                   " and title.rating >= 20 and title.rating <= 80"
                                   " and title.nrcds >= 0 and title.nrcds <= 4"));
    QStringList values;
    for (const Variant& v : gSearchParams)
        values << v.toString();
    // Eight boxes and the media type give nine values, in the order of the question marks; a value
    // out of place would be matched against another column.
    EXPECT_EQ(values, (QStringList{"*Rock 'n' **", "*Wand?rers*", "* *", "*P'op*", "*Brit*", "*50%*", "*set_up*",
                                   "*Johnny's*", "*DVD'*"}));
    EXPECT_EQ(gSQL, gSearchSQL);
    EXPECT_EQ(gSQLParams.size(), gSearchParams.size());
}

// Texts the statement could not carry as literals: a NUL, quotes, a mark.
TEST_F(SearchDialog, TheStoredSearchKeepsItsValuesForEveryReload)
{
    const QString odd = QStringLiteral("Mix") + QChar(0) + QStringLiteral("'?\"");
    gDatabase->Execute(QStringLiteral("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, "
                                      "idmediatype, iddevicetype, rating) VALUES (9, ?, 1, 1, 1, 1, 1, 1, 1, 10)"),
                       dao::Params{Variant(odd)});

    frmFind& find = open();
    find.Option1(2).SetValue(true);
    find.Text1(0).SetText(odd);
    find.cmdSearch.Press();
    // The question mark in the typed text acts as a wildcard for one character and so matches
    // itself in the stored title.
    EXPECT_EQ(listed(), (QSet<int>{9}));
    EXPECT_EQ(boxes.count(), 0);

    // Listing the folder again and the compaction's reopen run the same search.
    SelectFolder(QStringLiteral("root"));
    SelectFolder(QStringLiteral("search"));
    EXPECT_EQ(listed(), (QSet<int>{9}));
    // The reopen runs gSQL once more and needs gSQLParams with it; the statement alone has a
    // question mark without a value.
    CompactMainDatabase(true, QString(), QString());
    ASSERT_TRUE(gTitles);
    ASSERT_FALSE(gTitles->Eof());
    EXPECT_EQ(CLng(gTitles->Fields(QStringLiteral("idcd")).Value()), 9);
    gTitles->MoveNext();
    EXPECT_TRUE(gTitles->Eof());
    EXPECT_EQ(boxes.count(), 0);
}

// The unclosed bracket is tried in the title box, compared directly, and in the track box,
// compared inside the subquery. The root lists titles beforehand, so an empty list afterwards
// comes from the failed search.
TEST_F(SearchDialog, APatternTheEngineRefusesIsReportedAndListsNothing)
{
    SelectFolder(QStringLiteral("root"));
    ASSERT_FALSE(listed().isEmpty());
    for (int box : {0, 7}) {
        SCOPED_TRACE(box);
        frmFind& find = open();
        find.Option1(2).SetValue(true);
        for (int i = 0; i < 8; ++i)
            find.Text1(i).SetText(i == box ? QStringLiteral("[Bracket") : QString());
        const int before = boxes.count();
        boxes.answer(vbOK);
        find.cmdSearch.Press();
        ASSERT_EQ(boxes.count(), before + 1);
        EXPECT_TRUE(boxes.last().prompt.startsWith(QStringLiteral("The search could not be run:\r\n")))
            << boxes.last().prompt.toStdString();
        EXPECT_GT(boxes.last().prompt.size(), QStringLiteral("The search could not be run:\r\n").size())
            << "the engine's own text follows";
        EXPECT_EQ(boxes.last().icon, vbCritical);
        EXPECT_EQ(listed(), QSet<int>{});
        EXPECT_EQ(Forms::Get<frmMain>().MousePointer(), vbArrow);

        // The list's statement is the empty result it shows, so a reopen
        // gives the same and says nothing.
        EXPECT_NE(gSQL, gSearchSQL);
        CompactMainDatabase(true, QString(), QString());
        ASSERT_TRUE(gTitles);
        EXPECT_TRUE(gTitles->Eof());
        EXPECT_EQ(boxes.count(), before + 1);
    }
}

// A bound is trimmed and must be a whole number that fits, or the end of the list stands in:
// "12.5" gives 0, "9x" and 99999999999 give 100. A number outside the list is kept, as -5 is, and
// 95 to 85 is turned round to 85 to 95.
TEST_F(SearchDialog, RangeTextThatIsNoWholeNumberCountsAsTheListsBound)
{
    const struct {
        const char* from;
        const char* to;
        int low;
        int high;
    } cases[] = {
        {"abc", "", 0, 100},
        {"12.5", "9x", 0, 100},
        {" 30 ", "70", 30, 70},
        {"95", "85", 85, 95},
        {"-5", "99999999999", -5, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        frmFind& find = open();
        find.Option1(2).SetValue(true);
        find.ComboTwo(0).SetText(QString::fromLatin1(c.from));
        find.ComboTwo(1).SetText(QString::fromLatin1(c.to));
        find.cmdSearch.Press();
        EXPECT_TRUE(gSearchSQL.endsWith(QStringLiteral(" and title.rating >= %1 and title.rating <= %2"
                                                       " and title.nrcds >= 0 and title.nrcds <= 12")
                                            .arg(c.low)
                                            .arg(c.high)))
            << gSearchSQL.toStdString();
    }
}

// Runs the statements against the sample titles. Letter case does not matter, and * and ? are the
// wildcards: "n*t" finds "Night", "discount?copy" finds "discount_copy". "setup" finds title 2 in
// the listing box but nothing in the track box. Ratings 95 to 85 still find title 1, which has 90.
TEST_F(SearchDialog, ListsTheTitlesTheCriteriaDescribe)
{
    // Titles: 1 "A Night at the Opera" (Queen, audio, rating 90, 1 disc,
    // tracks incl. "Lazing on a Sunday Afternoon"), 2 "Disk Tools" (Acme,
    // software, rating 50, 2 discs, listing "setup.exe"), 3 "Rock 'n' Roll
    // Forever" (audio, DVD-R, rating 20, 2 discs, memo "a 50% discount_copy",
    // track "Johnny's Boogie").
    const struct {
        int box;  // Text1 index; 8 the media type; -1 none
        const char* text;
        int ratingFrom, ratingTo, discsFrom, discsTo;
        QSet<int> expected;
    } cases[] = {
        {-1, "", 0, 100, 0, 12, {1, 2, 3}},
        {0, "Rock 'n'", 0, 100, 0, 12, {3}},
        {0, "n*t", 0, 100, 0, 12, {1}},
        {1, "qu?en", 0, 100, 0, 12, {1}},
        {7, "boogie", 0, 100, 0, 12, {3}},
        {7, "sunday", 0, 100, 0, 12, {1}},
        {7, "setup", 0, 100, 0, 12, {}},
        {5, "50%", 0, 100, 0, 12, {3}},
        {5, "t_c", 0, 100, 0, 12, {3}},
        {5, "discount?copy", 0, 100, 0, 12, {3}},
        {6, "setup", 0, 100, 0, 12, {2}},
        {8, "dvd", 0, 100, 0, 12, {3}},
        {-1, "", 80, 100, 0, 12, {1}},
        {-1, "", 95, 85, 0, 12, {1}},
        {-1, "", 0, 100, 2, 12, {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.box);
        frmFind& find = open();
        find.Option1(2).SetValue(true);
        for (int i = 0; i < 8; ++i)
            find.Text1(i).SetText(i == c.box ? QString::fromUtf8(c.text) : QString());
        find.cmbMediatype.SetText(c.box == 8 ? QString::fromUtf8(c.text) : QString());
        find.ComboTwo(0).SetText(QString::number(c.ratingFrom));
        find.ComboTwo(1).SetText(QString::number(c.ratingTo));
        find.ComboTwo(2).SetText(QString::number(c.discsFrom));
        find.ComboTwo(3).SetText(QString::number(c.discsTo));
        find.cmdSearch.Press();
        EXPECT_EQ(listed(), c.expected);
    }
}

// With the root selected there is no current platform to search. No and Cancel both leave the
// stored search, the list and the folder as they were and the dialog open; Yes searches all
// platforms.
TEST_F(SearchDialog, CurrentPlatformOnTheRootAsksFirst)
{
    SelectFolder(QStringLiteral("key1"));
    frmFind& find = open();
    find.cmdSearch.Press();
    const QString before = gSearchSQL;
    ASSERT_FALSE(before.isEmpty());

    SelectFolder(QStringLiteral("root"));
    const QString listedSql = gSQL;
    for (int answer : {vbNo, vbCancel}) {
        SCOPED_TRACE(answer);
        frmFind& again = open();
        again.Option1(1).SetValue(true);
        boxes.answer(answer);
        again.cmdSearch.Press();
        ASSERT_GT(boxes.count(), 0);
        EXPECT_EQ(boxes.last().prompt,
                  QStringLiteral("You selected to search one category, but you have more than one in your view.\r"
                                 "Do you want to search all categories instead?"));
        EXPECT_EQ(boxes.last().title, QStringLiteral("Confirm"));
        EXPECT_EQ(boxes.last().buttons, vbYesNoCancel | vbQuestion);
        EXPECT_EQ(gSearchSQL, before);
        EXPECT_EQ(gSQL, listedSql);
        EXPECT_EQ(gSelectedKey, QStringLiteral("root"));
        EXPECT_TRUE(again.Visible());
    }

    boxes.answer(vbYes);
    // The same dialog as in the loop, still open with option 1 chosen, so this press asks again
    // and takes the Yes.
    find.cmdSearch.Press();
    EXPECT_EQ(gSearchSQL, kBase + kFullRanges);
    EXPECT_EQ(gSelectedKey, QStringLiteral("search"));
}

TEST_F(SearchDialog, TheSearchFolderItselfIsNoScope)
{
    // Opened on "search results": only "All platforms" can be chosen.
    SelectFolder(QStringLiteral("search"));
    if (Forms::IsLoaded<frmFind>())
        Forms::Unload<frmFind>();  // the empty search folder opens the dialog itself
    frmFind& find = open();
    EXPECT_TRUE(find.Option1(2).Value());
    EXPECT_FALSE(find.Option1(0).Enabled());
    EXPECT_FALSE(find.Option1(1).Enabled());

    // Opened elsewhere, then the tree moves to "search results" meanwhile.
    Forms::Unload<frmFind>();
    SelectFolder(QStringLiteral("key1"));
    frmFind& other = open();
    EXPECT_TRUE(other.Option1(0).Enabled());
    EXPECT_TRUE(other.Option1(1).Enabled());
    other.Option1(0).SetValue(true);
    const QString stored = gSearchSQL;
    frmMain& main = Forms::Get<frmMain>();
    // The options were enabled for "key1" when the dialog opened, so moving the tree now leaves a
    // choice that no longer fits. The press itself has to check the folder again.
    main.TV1.SetSelectedItem(&main.TV1.Nodes()(QStringLiteral("search")));
    boxes.answer(vbOK);
    other.cmdSearch.Press();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Unable to search the search-category"));
    EXPECT_EQ(boxes.last().prompt,
              QStringLiteral("You selected to search the search-category, which is not possible. Please select to "
                             "search all categories or select a different category in the main window."));
    EXPECT_EQ(boxes.last().icon, vbCritical);
    EXPECT_EQ(gSearchSQL, stored);
    EXPECT_TRUE(other.Visible());
}

TEST_F(SearchDialog, KeepsItsFieldsWhileHiddenAndStartsAfreshAfterCancel)
{
    frmFind& find = open();
    find.Text1(0).SetText(QStringLiteral("Opera"));
    find.cmbMediatype.SetFocus();
    // Typed with keys, not set by code, so that MediatypeText is seen to follow the user's typing.
    QTest::keyClicks(find.cmbMediatype.widget(), QStringLiteral("Tape"));
    EXPECT_EQ(find.MediatypeText(), QStringLiteral("Tape"));
    find.Option1(2).SetValue(true);
    find.cmdSearch.Press();

    frmFind& again = open();  // activation refills the media types
    EXPECT_EQ(&again, &find);
    EXPECT_EQ(again.cmbMediatype.Text(), QStringLiteral("Tape"));
    EXPECT_EQ(again.cmbMediatype.ListCount(), 2);
    EXPECT_EQ(again.Text1(0).Text(), QStringLiteral("Opera"));

    again.cmdCancel.Press();
    EXPECT_FALSE(Forms::IsLoaded<frmFind>());
    // The last search left the tree on "search", where a new dialog could offer only option 2;
    // from the root its usual start on option 0 shows.
    SelectFolder(QStringLiteral("root"));
    frmFind& fresh = open();
    EXPECT_EQ(fresh.Text1(0).Text(), QString());
    EXPECT_EQ(fresh.cmbMediatype.Text(), QString());
    EXPECT_EQ(fresh.ComboTwo(0).Text(), QStringLiteral("0"));
    EXPECT_EQ(fresh.ComboTwo(1).Text(), QStringLiteral("100"));
    EXPECT_EQ(fresh.ComboTwo(2).Text(), QStringLiteral("0"));
    EXPECT_EQ(fresh.ComboTwo(3).Text(), QStringLiteral("12"));
    EXPECT_TRUE(fresh.Option1(0).Value());
}

TEST_F(SearchDialog, EnterSearchesAndEscCancelsFromTheFields)
{
    frmFind& find = open();
    find.Option1(2).SetValue(true);
    find.Text1(3).SetFocus();
    QTest::keyClicks(find.Text1(3).widget(), QStringLiteral("Rock"));
    QTest::keyClick(find.Text1(3).widget(), Qt::Key_Return);
    EXPECT_TRUE(gSearchSQL.contains(QStringLiteral(" and nmtype like ?")));
    // Boxes left empty add neither a clause nor a value, so the one filled box gives the only
    // parameter.
    ASSERT_EQ(gSearchParams.size(), 1u);
    EXPECT_EQ(gSearchParams[0].toString(), QStringLiteral("*Rock*"));
    EXPECT_FALSE(find.Visible());

    frmFind& again = open();
    again.ComboTwo(1).SetFocus();
    QTest::keyClick(again.ComboTwo(1).widget(), Qt::Key_Return);
    EXPECT_FALSE(again.Visible());
    EXPECT_TRUE(Forms::IsLoaded<frmFind>());

    frmFind& third = open();
    third.Text1(0).SetFocus();
    QTest::keyClick(third.Text1(0).widget(), Qt::Key_Escape);
    EXPECT_FALSE(Forms::IsLoaded<frmFind>());
}

} // namespace
