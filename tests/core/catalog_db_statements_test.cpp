// The statements the program runs, with their real texts, on a catalogue
// made from the schema in code.

#include "catalog_db_fixture.h"

#include "platform/runtime/dates.h"

using dao::RecordsetPtr;

namespace {

// The text ends in "and ", so a folder's own condition has to be appended before Order or the
// statement is incomplete. The last join condition, title.idplatform = vendor.idplatform, also
// drops a title whose vendor belongs to another platform.
const QString FolderHead = QStringLiteral(
    "Select * from title,vendor,platform,type,specific,mediatype where title.idvendor = vendor.idvendor and "
    "title.idplatform = platform.idplatform and title.idtype = type.idtype and title.idspecific = specific.idspecific "
    "and title.idmediatype = mediatype.idmediatype and title.idplatform = vendor.idplatform and ");
// Starts with a blank because it is glued straight onto the last condition. Platform name comes
// first, so titles are alphabetical only within their platform.
const QString Order = QStringLiteral(" order by platform.nmplatform, title.nmcd");
// The same joins as FolderHead without the vendor-platform condition and without a trailing "and".
// It is complete as it stands: criteria are appended with their own leading " and ", or an order
// clause follows directly.
const QString SearchBase = QStringLiteral(
    "Select * from title,vendor,platform,type,specific,mediatype where title.idvendor = vendor.idvendor and "
    "title.idplatform = platform.idplatform and title.idtype = type.idtype and title.idspecific = specific.idspecific "
    "and title.idmediatype = mediatype.idmediatype");

// Each test runs on a catalogue of its own, built anew in SetUp, so a test may delete or rename
// sample rows without disturbing the others. The ids in the expectations rest on those sample
// rows: title 1 is "A Night at the Opera", title 2 is "Disk Tools".
class CatalogStatements : public CatalogDbTest {
protected:
    void SetUp() override
    {
        // The base part has to run first: it sets the program folder and the hooks and resets the
        // shared state, and only then may the catalogue be opened into gDatabase.
        CatalogDbTest::SetUp();
        openSampleCatalogue();
    }

    // The values of one field over every row of a statement.
    static QStringList column(const QString& sql, const QString& field)
    {
        // Values are collected as text in the statement's row order, so numeric ids are compared
        // as strings such as "4". A statement without rows gives an empty list, since Eof holds at
        // once.
        QStringList out;
        RecordsetPtr rs = gDatabase->OpenRecordset(sql, dao::dbOpenDynaset);
        for (; !rs->Eof(); rs->MoveNext())
            out << rs->Fields(field).Value().toString();
        return out;
    }
    static int32_t count(const QString& where)
    {
        // The argument is spliced in right after "from", so it starts with the table name and may
        // go on with a condition: "type" counts the whole table, "title where idcd = 1" one title.
        // An aggregate yields one row even when nothing matches, so the first field is read
        // without an Eof check.
        RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select count(*) from ") + where);
        return CLng(rs->Fields(0));
    }
};

} // namespace

TEST_F(CatalogStatements, EmptyCatalogueHoldsTheBuiltInRows)
{
    // Sorting by id makes the position in the list show the id: Audio is 1, PC Software 2, up to
    // Video with 5. Other tests use these numbers directly, for instance when they hide platform 4
    // or 5.
    EXPECT_EQ(column(QStringLiteral("select * from platform order by idplatform"), QStringLiteral("nmplatform")),
              (QStringList{QStringLiteral("Audio"), QStringLiteral("PC Software"), QStringLiteral("Data Discs"),
                           QStringLiteral("Console Games"), QStringLiteral("Video")}));
    EXPECT_EQ(count(QStringLiteral("platform where visible = True")), 5);
    RecordsetPtr m = gDatabase->OpenRecordset(QStringLiteral("select * from mediatype"));
    EXPECT_EQ(CLng(m->Fields(QStringLiteral("idmediatype"))), 1);
    EXPECT_EQ(CLng(m->Fields(QStringLiteral("iddevicetype"))), 1);
}

TEST_F(CatalogStatements, LookupMaintenanceAddsRenamesAndDeletes)
{
    // An add opens the entry statement with the parent's id and adds to it.
    RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select * from type where idtype = ") + QString::number(1),
                                               dao::dbOpenDynaset);
    // The row selected by the statement only supplies the columns here; AddNew starts a new row
    // and leaves the type with id 1 as it is.
    rs->AddNew();
    rs->Fields(QStringLiteral("idplatform")) = Variant(int32_t(1));
    rs->Fields(QStringLiteral("nmtype")) = Variant("Jazz");
    // The new id is read between AddNew and Update, while the new row is still the one being
    // filled. After Update a DAO recordset does not move to the added row by itself, so the same
    // read could give another row's id.
    const int32_t id = CLng(rs->Fields(QStringLiteral("idtype")));
    rs->Update();
    rs.reset();
    EXPECT_EQ(column(QStringLiteral("select * from type where idtype = %1").arg(id), QStringLiteral("nmtype")),
              QStringList{QStringLiteral("Jazz")});
    // Platforms are added with their name only and are visible.
    rs = gDatabase->OpenRecordset(QStringLiteral("select * from platform where idplatform = 0"), dao::dbOpenDynaset);
    // No platform has id 0, so the recordset is empty, yet it still accepts an AddNew. Only the
    // name is set below; that the platform counts as visible afterwards must come from the
    // column's default.
    rs->AddNew();
    rs->Fields(QStringLiteral("nmplatform")) = Variant("Laserdiscs");
    const int32_t platform = CLng(rs->Fields(QStringLiteral("idplatform")));
    rs->Update();
    // The built-in platforms hold ids 1 to 5, so an added one gets at least 6.
    EXPECT_GE(platform, 6);
    EXPECT_EQ(count(QStringLiteral("platform where idplatform = %1 and visible = True").arg(platform)), 1);
    // Rename: Edit the first record.
    rs = gDatabase->OpenRecordset(QStringLiteral("select * from vendor where idvendor = 1"), dao::dbOpenDynaset);
    rs->Edit();
    rs->Fields(QStringLiteral("nmvendor")) = Variant("Queen + Bowie");
    rs->Update();
    // Rename of an entry that no longer exists.
    rs = gDatabase->OpenRecordset(QStringLiteral("select * from vendor where idvendor = 99"), dao::dbOpenDynaset);
    // Opening a statement that finds nothing is no error; Edit is what fails, because it needs a
    // current record. ErrorOf would return number 0 if nothing were raised.
    EXPECT_EQ(ErrorOf([&] { rs->Edit(); }).number(), dao::err::NoCurrentRecord);
    // Delete: the entry's titles first, each with its tracks, then the entry.
    EXPECT_EQ(count(QStringLiteral("title where idtype = 1")), 1);
    gDatabase->Execute(QStringLiteral("delete from tracks where idcd = 1"));
    gDatabase->Execute(QStringLiteral("DELETE from title where idcd = 1"));
    gDatabase->Execute(QStringLiteral("delete from type where idtype = 1"));
    // Rock and Tools were there, Jazz was added and Rock deleted: 2 + 1 - 1 = 2.
    EXPECT_EQ(count(QStringLiteral("type")), 2);
    EXPECT_EQ(count(QStringLiteral("specific where idtype = 1")), 1);   // child entries stay
}

TEST_F(CatalogStatements, FolderQueriesNameAndOrderTheirColumns)
{
    // A title whose vendor belongs to another platform.
    gDatabase->Execute(QStringLiteral(
        "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, rating) "
        "VALUES (3, 'Crossover', 1, 2, 1, 1, 1, 1, 10)"));
    // The lower-case "a" tests the sort order: ignoring case, "a Day" comes before "A Night",
    // while an order by character code would put the capital first.
    gDatabase->Execute(QStringLiteral(
        "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, rating) "
        "VALUES (4, 'a Day at the Races', 1, 1, 1, 1, 1, 1, 80)"));
    // The range takes in every platform id in the catalogue, so it lists the titles of all
    // platforms. Of the four titles, "Crossover" is missing from the result: it is on platform 1,
    // but its vendor 2 belongs to platform 2.
    const QString root = FolderHead + QStringLiteral("platform.idplatform >= 0 and platform.idplatform <= 32767") + Order;
    EXPECT_EQ(column(root, QStringLiteral("nmcd")),
              (QStringList{QStringLiteral("a Day at the Races"), QStringLiteral("A Night at the Opera"),
                           QStringLiteral("Disk Tools")}));
    RecordsetPtr rs = gDatabase->OpenRecordset(root, dao::dbOpenDynaset);
    // A dynaset counts the rows visited so far, not those it will find: 1 after opening, 3 once
    // MoveLast has walked to the end. Code that needs the true total has to call MoveLast first,
    // and MoveFirst before it reads on.
    EXPECT_EQ(rs->RecordCount(), 1);
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 3);
    rs->MoveFirst();
    EXPECT_EQ(CLng(rs->Fields(QStringLiteral("idcd"))), 4);
    // title, vendor and platform each have an idplatform column, so the field is asked for with
    // its table's name; names such as nmvendor are read without one.
    EXPECT_EQ(CLng(rs->Fields(QStringLiteral("platform.idplatform"))), 1);
    EXPECT_EQ(CStr(rs->Fields(QStringLiteral("nmvendor"))), QStringLiteral("Queen"));
    EXPECT_EQ(CStr(rs->Fields(QStringLiteral("nmtype"))), QStringLiteral("Rock"));
    EXPECT_EQ(CStr(rs->Fields(QStringLiteral("nmspecific"))), QStringLiteral("Classic Rock"));
    EXPECT_EQ(CStr(rs->Fields(QStringLiteral("nmmediatype"))), QStringLiteral("CD-ROM"));
    EXPECT_EQ(CByte(rs->Fields(QStringLiteral("nrcds"))), 1);
    EXPECT_EQ(rs->Fields(QStringLiteral("title.idplatform")).Value(), Variant(int32_t(1)));

    EXPECT_EQ(column(FolderHead + QStringLiteral("platform.idplatform in (2)") + Order, QStringLiteral("nmcd")),
              QStringList{QStringLiteral("Disk Tools")});
    // Title 4 precedes title 1 because the order is by name, not id. Title 3 has platform 1 and
    // type 1 as well, but the vendor-platform condition keeps it out.
    EXPECT_EQ(column(FolderHead + QStringLiteral("platform.idplatform in (1) and title.idtype = 1") + Order,
                     QStringLiteral("idcd")),
              (QStringList{QStringLiteral("4"), QStringLiteral("1")}));
    // A range from -1 to -1 matches no platform: the statement stays valid and returns no rows
    // instead of raising an error.
    EXPECT_TRUE(column(FolderHead + QStringLiteral("platform.idplatform >= -1 and platform.idplatform <= -1") + Order,
                       QStringLiteral("idcd"))
                    .isEmpty());
    // "All titles" has no vendor-platform condition.
    const QString all = SearchBase + QStringLiteral(" order by platform.nmplatform, title.nmcd");
    // Without that condition the title dropped above is back: titles 1 to 4.
    EXPECT_EQ(column(all, QStringLiteral("idcd")).size(), 4);
    EXPECT_EQ(column(QStringLiteral("select idmediatype, nmmediatype from mediatype"), QStringLiteral("nmmediatype")),
              QStringList{QStringLiteral("CD-ROM")});
    // Read-only, as the export opens it.
    RecordsetPtr ro = gDatabase->OpenRecordset(all, dao::dbOpenDynaset, dao::dbReadOnly);
    EXPECT_FALSE(ro->Updatable());
}

TEST_F(CatalogStatements, FolderTreeQueryListsVisiblePlatformsWithTheirTypes)
{
    gDatabase->Execute(QStringLiteral("UPDATE platform SET visible = False WHERE idplatform = 5"));
    // The left join keeps a platform that has no types as a single row with null type columns; an
    // inner join would lose it. Sorting by idplatform after the name keeps the rows of two
    // platforms with the same name from mixing.
    const QString tree = QStringLiteral(
        "select platform.idplatform, platform.nmplatform, type.idtype, type.nmtype from platform left join type on "
        "platform.idplatform = type.idplatform where platform.visible <> 0 order by platform.nmplatform, "
        "platform.idplatform, type.nmtype");
    RecordsetPtr rs = gDatabase->OpenRecordset(tree, dao::dbOpenDynaset);
    QStringList rows;
    // A null idtype marks a platform without types and is written as "-", so Console Games gives
    // "Console Games/-". The name is converted with CStr only when a type exists.
    for (; !rs->Eof(); rs->MoveNext())
        rows << CStr(rs->Fields(QStringLiteral("nmplatform"))) + QLatin1Char('/')
                    + (IsNull(rs->Fields(QStringLiteral("idtype"))) ? QStringLiteral("-")
                                                                     : CStr(rs->Fields(QStringLiteral("nmtype"))));
    // Four rows for five platforms, as Video was hidden above.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Audio/Rock"), QStringLiteral("Console Games/-"),
                                 QStringLiteral("Data Discs/-"), QStringLiteral("PC Software/Tools")}));
}

TEST_F(CatalogStatements, SearchStatementsWithTheirCriteria)
{
    // Doubled quotes inside the SQL text stand for one, so the stored name is Rock 'n' Roll [Live]
    // 100%. It carries a quote, brackets and a percent sign, and the memo a hash, to try the
    // characters that could upset a pattern.
    gDatabase->Execute(QStringLiteral(
        "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, rating, memo) "
        "VALUES (5, 'Rock ''n'' Roll [Live] 100%', 1, 1, 1, 1, 1, 1, 70, 'Track #1 of 10')"));
    // One search: the criteria as appended to SearchBase, with a leading " and ", and the ids
    // expected back, sorted as text.
    struct Case {
        const char* criteria;
        QStringList ids;
    };
    // Patterns follow Jet's rules, not standard SQL's: "*" stands for any run of characters, and
    // case is ignored, so *OPERA* finds "A Night at the Opera". "%" and "_" are plain characters:
    // *100%* finds title 5, but *10_%* finds nothing, although "_" as a one-character wildcard
    // would have matched "100%". In "Track #1 of 10" no digit stands before "1 ", so *#1 * fails,
    // while the bracketed [#] matches the hash itself.
    const Case cases[] = {
        {" and title.nmcd like '*Rock ''n'' Roll*'", {QStringLiteral("5")}},
        {" and title.nmcd like '*OPERA*'", {QStringLiteral("1")}},
        {" and vendor.nmvendor like '*acme*'", {QStringLiteral("2")}},
        {" and label like '*TOOL*'", {QStringLiteral("2")}},
        {" and nmtype like '*ock*' and nmspecific like '*classic*'", {QStringLiteral("1"), QStringLiteral("5")}},
        {" and memo like '*#1 *'", {}},                 // # is a digit, not itself
        {" and memo like '*[#]1*'", {QStringLiteral("5")}},
        {" and listing like '*.exe*'", {QStringLiteral("2")}},
        {" and title.nmcd like '*100%*'", {QStringLiteral("5")}},
        {" and title.nmcd like '*10_%*'", {}},
        {" and nmmediatype like '*cd*'", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")}},
        {" and title.idplatform = 1 and title.idcd in (select idcd from tracks where TrackName like '*rhapsody*')",
         {QStringLiteral("1")}},
        {" and platform.idplatform = 1 and title.idtype = 1", {QStringLiteral("1"), QStringLiteral("5")}},
    };
    // Appended to each search after its criteria. The bounds are wide enough to keep the sample
    // titles in, so the results depend on the criteria alone.
    const QString ranges = QStringLiteral(
        " and title.rating >= 0 and title.rating <= 100 and title.nrcds >= 0 and title.nrcds <= 12");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria);
        QStringList ids = column(SearchBase + QString::fromUtf8(c.criteria) + ranges, QStringLiteral("idcd"));
        // The statement has no order clause, so its row order is not fixed; sorting makes the
        // comparison independent of it.
        ids.sort();
        EXPECT_EQ(ids, c.ids);
    }
    // Narrow ranges do filter: title 5 with rating 70 and one disc is left. The bounds are
    // inclusive, since 1 disc satisfies both >= 1 and <= 1.
    EXPECT_EQ(column(SearchBase + QStringLiteral(" and title.rating >= 60 and title.rating <= 80 and title.nrcds >= 1 "
                                                 "and title.nrcds <= 1"),
                     QStringLiteral("idcd")),
              QStringList{QStringLiteral("5")});
    // An unbalanced bracket typed into the search is refused, whatever the rows.
    EXPECT_EQ(ErrorOf([&] { gDatabase->OpenRecordset(SearchBase + QStringLiteral(" and title.nmcd like '*[Live*'") + ranges,
                                                     dao::dbOpenDynaset); })
                  .number(),
              dao::err::QueryExpressionSyntax);
}

TEST_F(CatalogStatements, TitleCommandsDeleteRenameAndHide)
{
    gDatabase->Execute(QStringLiteral("delete from tracks where idcd = 1"));
    gDatabase->Execute(QStringLiteral("DELETE from title where idcd = 1"));
    EXPECT_EQ(count(QStringLiteral("title where idcd = 1")), 0);
    RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select * from title where idcd = 2"), dao::dbOpenDynaset);
    rs->Edit();
    rs->Fields(QStringLiteral("nmcd")) = Variant("Disk Tools 2");
    rs->Update();
    // Read back through a new recordset, so the check sees the stored row and not the buffer of
    // the one that was edited.
    EXPECT_EQ(column(QStringLiteral("select * from title where idcd = 2"), QStringLiteral("nmcd")),
              QStringList{QStringLiteral("Disk Tools 2")});
    rs = gDatabase->OpenRecordset(QStringLiteral("select * from platform where idplatform = 4"), dao::dbOpenDynaset);
    rs->Edit();
    // Hiding only clears the flag; the platform's row stays, and the folder tree leaves it out
    // through its visible <> 0 condition.
    rs->Fields(QStringLiteral("visible")) = Variant(false);
    rs->Update();
    EXPECT_EQ(gDatabase->OpenRecordset(QStringLiteral("select * from platform where idplatform = 4"))
                  ->Fields(QStringLiteral("visible"))
                  .Value(),
              Variant(false));
}

TEST_F(CatalogStatements, TitleEditorSavesATitleWithItsTracksAndListing)
{
    // Id 0 matches no title, which gives an empty recordset with all of the table's columns, ready
    // for AddNew.
    RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select * from title where idcd = 0"), dao::dbOpenDynaset);
    rs->AddNew();
    // The dates go in as short date text and are converted when stored. With 9 March, day and
    // month are both possible months, so swapping them would give 3 September and fail the check
    // further down instead of raising an error.
    const QString today = ShortDateText(QDate(2024, 3, 9));
    rs->Fields(QStringLiteral("nmcd")) = Variant("News of the World");
    rs->Fields(QStringLiteral("nrcds")) = Variant(int16_t(1));
    rs->Fields(QStringLiteral("idvendor")) = Variant(int32_t(1));
    rs->Fields(QStringLiteral("idplatform")) = Variant(int32_t(1));
    rs->Fields(QStringLiteral("idtype")) = Variant(int32_t(1));
    rs->Fields(QStringLiteral("idspecific")) = Variant(int32_t(1));
    rs->Fields(QStringLiteral("idmediatype")) = Variant(int32_t(1));
    rs->Fields(QStringLiteral("label")) = Variant("");
    rs->Fields(QStringLiteral("iddevicetype")) = Variant(int16_t(1));
    rs->Fields(QStringLiteral("rating")) = Variant(int16_t(75));
    rs->Fields(QStringLiteral("created")) = Variant(today);
    rs->Fields(QStringLiteral("modified")) = Variant(today);
    rs->Fields(QStringLiteral("memo")) = Variant(NoValueMarker);
    const int32_t id = CLng(rs->Fields(QStringLiteral("idcd")));
    rs->Update();
    const QString n = QString::number(id);
    // Tracks are replaced as a whole: the old ones are deleted, then the new ones inserted,
    // numbered from 0. For a new title the delete finds nothing, which is no error.
    gDatabase->Execute(QStringLiteral("delete from tracks where idcd = ") + n);
    // Without a column list the values go by position, so these statements depend on the column
    // order idcd, TrackID, TrackName.
    gDatabase->Execute(QStringLiteral("INSERT INTO Tracks VALUES (") + n + QStringLiteral(",0,'We Will Rock You')"));
    // A name of one blank is stored as it is; the check below expects " ", neither trimmed nor
    // turned into an empty text.
    gDatabase->Execute(QStringLiteral("INSERT INTO Tracks VALUES (") + n + QStringLiteral(", 1, ' ')"));
    gDatabase->Execute(QStringLiteral("INSERT INTO Tracks VALUES (") + n + QStringLiteral(", 2, 'Spread Your Wings ''77''')"));
    // The track count is a column of the title and does not follow from the inserts, so it takes a
    // statement of its own.
    gDatabase->Execute(QStringLiteral("UPDATE title SET NumTracks = 3 WHERE idcd = ") + n);
    EXPECT_EQ(column(QStringLiteral("select idcd, TrackID, TrackName from Tracks where idcd = ") + n +
                         QStringLiteral(" order by TrackID"),
                     QStringLiteral("TrackName")),
              (QStringList{QStringLiteral("We Will Rock You"), QStringLiteral(" "), QStringLiteral("Spread Your Wings '77'")}));
    // A track name longer than its column is refused.
    EXPECT_EQ(ErrorOf([&] { gDatabase->Execute(QStringLiteral("INSERT INTO Tracks VALUES (") + n + QStringLiteral(", 3, '") +
                                               QString(101, QLatin1Char('x')) + QStringLiteral("')")); })
                  .number(),
              dao::err::FieldTooSmall);

    // An empty text is a value, not null: listing and label read back as "", while TitleID, which
    // was never set here, is null.
    gDatabase->Execute(QStringLiteral("UPDATE title set listing = '' where idcd = ") + n);
    RecordsetPtr saved = gDatabase->OpenRecordset(QStringLiteral("select * from title where title.idcd = ") + n);
    EXPECT_EQ(saved->Fields(QStringLiteral("listing")).Value(), Variant(""));
    EXPECT_EQ(saved->Fields(QStringLiteral("label")).Value(), Variant(""));
    EXPECT_EQ(saved->Fields(QStringLiteral("memo")).Value(), Variant(NoValueMarker));
    EXPECT_EQ(saved->Fields(QStringLiteral("created")).Value().toDate(), QDate(2024, 3, 9));
    EXPECT_EQ(saved->Fields(QStringLiteral("NumTracks")).Value(), Variant(uint8_t(3)));
    EXPECT_TRUE(saved->Fields(QStringLiteral("TitleID")).Value().isNull());
    // This recordset was opened without naming a type, and it can still be edited.
    saved->Edit();
    // Line breaks and leading blanks in a listing have to survive unchanged, so the text has a CR
    // LF and an indented second line.
    saved->Fields(QStringLiteral("listing")) = Variant(QStringLiteral("disc 1\r\n  setup.exe"));
    saved->Update();
    EXPECT_EQ(column(QStringLiteral("select * from title where idcd = ") + n, QStringLiteral("listing")),
              QStringList{QStringLiteral("disc 1\r\n  setup.exe")});
}

TEST_F(CatalogStatements, ImportLookupsCompareWithoutCaseButWithBlanks)
{
    EXPECT_EQ(column(QStringLiteral("select * from platform where nmplatform = 'audio'"), QStringLiteral("idplatform")),
              QStringList{QStringLiteral("1")});
    // Case is ignored but blanks count: ' Rock' does not find "Rock", so a name has to be trimmed
    // before the look-up if it is to match.
    EXPECT_TRUE(column(QStringLiteral("select * from type where idplatform = 1 and nmtype = ' Rock'"),
                       QStringLiteral("idtype"))
                    .isEmpty());
    EXPECT_EQ(column(QStringLiteral("select * from specific where idtype = 1 and nmspecific = 'CLASSIC ROCK'"),
                     QStringLiteral("idspecific")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(column(QStringLiteral("select * from mediatype where iddevicetype = 1 and nmmediatype = 'cd-rom'"),
                     QStringLiteral("idmediatype")),
              QStringList{QStringLiteral("1")});
    // Both tables have an idtype column, hence type.idtype in the order clause and in the read
    // below.
    RecordsetPtr rs = gDatabase->OpenRecordset(
        QStringLiteral("select * from type, specific where type.idtype = specific.idtype and idplatform = 1 order by "
                       "type.idtype"),
        dao::dbOpenDynaset);
    EXPECT_EQ(CLng(rs->Fields(QStringLiteral("type.idtype"))), 1);
    EXPECT_EQ(CStr(rs->Fields(QStringLiteral("nmtype"))), QStringLiteral("Rock"));
    // The id of the last row, as the look-ups take it.
    rs = gDatabase->OpenRecordset(QStringLiteral("select * from vendor where idplatform = 1 and nmvendor = 'QUEEN'"));
    rs->MoveLast();
    EXPECT_EQ(CLng(rs->Fields(QStringLiteral("idvendor"))), 1);
    // Sorted downwards, the first row holds the platform's highest vendor id. Calling first()
    // needs at least one row, as an empty list has no first element.
    EXPECT_EQ(column(QStringLiteral("select * from vendor where idplatform = 1 order by idvendor desc"),
                     QStringLiteral("idvendor")).first(),
              QStringLiteral("1"));
    // A vendor that is not there: reading its name fails.
    rs = gDatabase->OpenRecordset(QStringLiteral("select * from vendor where idplatform = 1 and idvendor = 2"));
    // Opening succeeds because an empty result is no error; vendor 2 exists but belongs to
    // platform 2. The error comes only when the field's value is read.
    EXPECT_EQ(ErrorOf([&] { rs->Fields(QStringLiteral("nmvendor")).Value(); }).number(), dao::err::NoCurrentRecord);
}

TEST_F(CatalogStatements, ImportedDiscsAreRefusedTwiceAndFailedLinesLeaveNoTracks)
{
    RecordsetPtr titles = gDatabase->OpenRecordset(QStringLiteral("title"), dao::dbOpenDynaset);
    // Adds one disc through the shared recordset and returns its id, read before Update. If a step
    // raises an error, the started row stays pending, and the caller has to call CancelUpdate
    // before going on.
    auto addDisc = [&](int32_t titleId, const Variant& numTracks) {
        titles->AddNew();
        titles->Fields(QStringLiteral("nmcd")) = Variant("Imported");
        titles->Fields(QStringLiteral("nrcds")) = Variant(int32_t(1));
        titles->Fields(QStringLiteral("idvendor")) = Variant(int32_t(1));
        titles->Fields(QStringLiteral("idplatform")) = Variant(int32_t(1));
        titles->Fields(QStringLiteral("idtype")) = Variant(int32_t(1));
        titles->Fields(QStringLiteral("idspecific")) = Variant(int32_t(1));
        titles->Fields(QStringLiteral("idmediatype")) = Variant(int32_t(1));
        titles->Fields(QStringLiteral("TitleID")) = Variant(titleId);
        titles->Fields(QStringLiteral("NumTracks")) = numTracks;
        const int32_t id = CLng(titles->Fields(QStringLiteral("idcd")));
        titles->Update();
        return id;
    };
    // The track count is passed as text and converted by the numeric column.
    const int32_t idcd = addDisc(0x2A0B3C0D, Variant("12"));
    EXPECT_EQ(column(QStringLiteral("select * from title where TitleID = %1").arg(0x2A0B3C0D), QStringLiteral("NumTracks")),
              QStringList{QStringLiteral("12")});
    // A second title with the same TitleID is refused, which keeps a disc from being catalogued
    // twice.
    EXPECT_EQ(ErrorOf([&] { addDisc(0x2A0B3C0D, Variant("3")); }).number(), dao::err::DuplicateKey);
    titles->CancelUpdate();
    // An empty text cannot become a number. No Update is called here, so the error comes from the
    // assignment itself.
    EXPECT_EQ(ErrorOf([&] { titles->AddNew(); titles->Fields(QStringLiteral("NumTracks")) = Variant(""); }).number(),
              dao::err::DataTypeConversion);
    titles->CancelUpdate();
    // Its tracks, then the line fails and the title goes: the tracks go with it.
    RecordsetPtr tracks = gDatabase->OpenRecordset(QStringLiteral("SELECT * FROM Tracks WHERE idcd = %1").arg(idcd),
                                                   dao::dbOpenDynaset);
    for (int t = 0; t < 2; ++t) {
        tracks->AddNew();
        tracks->Fields(QStringLiteral("idcd")) = Variant(idcd);
        tracks->Fields(QStringLiteral("TrackID")) = Variant(int16_t(t));
        tracks->Fields(QStringLiteral("TrackName")) = Variant(QStringLiteral("Track %1").arg(t));
        tracks->Update();
    }
    EXPECT_EQ(count(QStringLiteral("Tracks where idcd = %1").arg(idcd)), 2);
    // Only the title is deleted, yet its two tracks are gone afterwards: the catalogue removes
    // them together with their title.
    gDatabase->Execute(QStringLiteral("DELETE FROM title WHERE idcd = %1").arg(idcd));
    EXPECT_EQ(count(QStringLiteral("Tracks where idcd = %1").arg(idcd)), 0);
    // Overwrite of a catalogued disc: find it by its disc id and edit it.
    RecordsetPtr known = gDatabase->OpenRecordset(QStringLiteral("Select * from title where TitleID = 1001"), dao::dbOpenDynaset);
    EXPECT_EQ(CLng(known->Fields(QStringLiteral("idcd"))), 1);
    known->Edit();
    known->Fields(QStringLiteral("NumTracks")) = Variant("2");
    known->Update();
    // Overwriting keeps the title's row and id, so its tracks do not go by themselves and are
    // deleted explicitly. The whole table is then empty, as the imported disc's tracks went with
    // their title.
    gDatabase->Execute(QStringLiteral("Delete from Tracks where idcd = 1"));
    EXPECT_EQ(count(QStringLiteral("Tracks")), 0);
}

TEST_F(CatalogStatements, PlayerDatabaseInTheSameFormatOpensSharedWithoutPassword)
{
    const QString player = programFile(QStringLiteral("player.cdb"));
    {
        // Created without a password. The block ends this handle's life before the file is opened
        // again below, so that the later reads come from the stored file.
        dao::DatabasePtr db = dao::DBEngine().CreateDatabase(player);
        db->Execute(QStringLiteral("CREATE TABLE Titles (TitleID INTEGER, Artist TEXT(255), Title TEXT(255), NumTracks SMALLINT)"));
        db->Execute(QStringLiteral("CREATE TABLE Tracks (TitleID INTEGER, TrackID SMALLINT, TrackName TEXT(255))"));
        db->Execute(QStringLiteral("INSERT INTO Titles VALUES (7, 'Queen', 'Jazz', 2)"));
        // Track 1 is inserted before track 0 on purpose of the query below: only its sort by
        // TrackID puts "Fat Bottomed Girls" first.
        db->Execute(QStringLiteral("INSERT INTO Tracks VALUES (7, 1, 'Mustapha')"));
        db->Execute(QStringLiteral("INSERT INTO Tracks VALUES (7, 0, 'Fat Bottomed Girls')"));
    }
    dao::DatabasePtr db = dao::DBEngine().OpenDatabase(player);
    RecordsetPtr rs = db->OpenRecordset(QStringLiteral(
        "select * from Titles, Tracks where Titles.TitleID = Tracks.TitleID order by Artist, Titles.TitleID, TrackID"));
    EXPECT_EQ(CLng(rs->Fields(QStringLiteral("Titles.TitleID"))), 7);
    EXPECT_EQ(CStr(rs->Fields(QStringLiteral("TrackName"))), QStringLiteral("Fat Bottomed Girls"));
    RecordsetPtr track = db->OpenRecordset(QStringLiteral("select * from Tracks where TitleID = 7 and TrackID= 5"));
    // Track 5 is not there yet, and the same empty recordset that showed this is used to add it.
    EXPECT_TRUE(track->Eof());
    track->AddNew();
    track->Fields(QStringLiteral("TitleID")) = Variant(int32_t(7));
    track->Fields(QStringLiteral("TrackID")) = Variant(int16_t(5));
    track->Fields(QStringLiteral("TrackName")) = Variant("Let Me Entertain You");
    track->Update();
    // The catalogue stays open meanwhile.
    EXPECT_TRUE(gDatabase->IsOpen());
    // Two tracks inserted at creation plus the one added here make three.
    EXPECT_EQ(CLng(db->OpenRecordset(QStringLiteral("select count(*) from Tracks"))->Fields(0)), 3);
}
