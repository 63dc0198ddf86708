/*
 * Checks the statements behind the title list, the folder tree and the media type list, first as
 * text and then by running them on a small catalog. GetTitleSql turns a mode, an id range and an
 * optional id list into a statement and, on request, opens it into the caller's set. OpenTitles
 * does this for the title list and keeps gSQL, gSQLParams and gTitles in step. The search mode
 * takes its text and values from gSearchSQL and gSearchParams. As all of these are globals, the
 * fixture resets them before and after a test.
 */
#include "core/shared_state.h"
#include "core/title_queries.h"

#include "support/catalog_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QList>

#include <ostream>

// googletest finds this overload through the namespace of QString, which is the global one. Inside
// the unnamed namespace below it would not be found, and failures would print the string some
// other way.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The lookups are joined by equality in the where clause, so a title with a missing lookup row
// drops out of the result, as title 4 does with specific kind 99.
const QString kJoin = QStringLiteral(
    "Select * from title,vendor,platform,type,specific,mediatype where title.idvendor = vendor.idvendor and "
    "title.idplatform = platform.idplatform and title.idtype = type.idtype and title.idspecific = "
    "specific.idspecific and title.idmediatype = mediatype.idmediatype");
// Added for the folder modes only. Title 3 fails it: its platform is 1, while its vendor belongs
// to platform 2.
const QString kOwnVendor = QStringLiteral(" and title.idplatform = vendor.idplatform");
const QString kOrder = QStringLiteral(" order by platform.nmplatform, title.nmcd");

// A set that was never opened gives an empty list, just like a set without rows, so tests that
// care about the difference check the pointer as well. Reading starts at the current record and
// leaves the set at its end; a second call on the same set would give nothing.
QList<int32_t> Ids(const dao::RecordsetPtr& rs)
{
    QList<int32_t> ids;
    if (!rs)
        return ids;
    for (; !rs->Eof(); rs->MoveNext())
        ids << CLng(rs->Fields(QStringLiteral("idcd")).Value());
    return ids;
}

// The sample titles 1 (platform 1) and 2 (platform 2), plus title 3 on
// platform 1 whose vendor belongs to platform 2, and title 4 on platform 2
// whose specific kind does not exist.
class TitleQueries : public ::testing::Test {
protected:
    // The catalog file must exist before it is opened, and the sample rows go in before the extra
    // titles, which use the sample's types.
    void SetUp() override
    {
        ResetSharedState();
        fixture::MakeCatalog(folder.file("data.cdb"));
        gDatabase = fixture::OpenCatalog(folder.file("data.cdb"));
        fixture::AddSampleTitles(*gDatabase);
        gDatabase->Execute(QStringLiteral(
            "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype) "
            "VALUES (3, 'Borrowed Vendor', 1, 2, 1, 1, 1, 1)"));
        gDatabase->Execute(QStringLiteral(
            "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype) "
            "VALUES (4, 'Lost Kind', 1, 2, 2, 2, 99, 1)"));
    }
    // TearDown runs before the members are destroyed, so the shared state is reset while the
    // catalog's folder still exists.
    void TearDown() override { ResetSharedState(); }

    // Opens into a local set and leaves gTitles alone.
    QList<int32_t> titlesOf(const QString& mode, int32_t from, int32_t to, const QString& list = {})
    {
        dao::RecordsetPtr rs;
        GetTitleSql(mode, true, rs, from, to, list);
        return Ids(rs);
    }

    TempFolder folder;
};

// A plain TEST without a catalog: with the second argument false GetTitleSql only builds the text,
// so no database is needed.
TEST(TitleStatements, EachModeGivesItsStatement)
{
    gSearchSQL = QStringLiteral("Select * from title where nmcd like '*night*'");
    struct Case {
        const char* mode;
        int32_t from, to;
        const char* list;
        QString expected;
    };
    // Without a list, "platform" uses the range; with one, the list replaces it. In "platformtype"
    // the list holds the platform and the numbers give the type, so 7, 7 and "(3)" become platform
    // in (3) and idtype = 7. An id of 40000 must come through unchanged, though it exceeds a
    // signed 16-bit integer. Mode names are case-sensitive: "Platform" gives an empty statement.
    const Case cases[] = {
        {"all", 0, 32767, "", kJoin + kOrder},
        {"platform", 0, 32767, "",
         kJoin + kOwnVendor + " and platform.idplatform >= 0 and platform.idplatform <= 32767" + kOrder},
        {"platform", -1, -1, "",
         kJoin + kOwnVendor + " and platform.idplatform >= -1 and platform.idplatform <= -1" + kOrder},
        {"platform", 40000, 40000, "",
         kJoin + kOwnVendor + " and platform.idplatform >= 40000 and platform.idplatform <= 40000" + kOrder},
        {"platform", 3, 3, "(3)", kJoin + kOwnVendor + " and platform.idplatform in (3)" + kOrder},
        {"platformtype", 7, 7, "(3)",
         kJoin + kOwnVendor + " and platform.idplatform in (3) and title.idtype = 7" + kOrder},
        {"search", 0, 32767, "", "Select * from title where nmcd like '*night*'"},
        {"mediatype", 0, 32767, "", "select idmediatype, nmmediatype from mediatype"},
        {"Platform", 0, 32767, "", ""},
        {"", 0, 32767, "", ""},
        {"tree", 0, 32767, "", ""},
    };
    for (const Case& c : cases) {
        dao::RecordsetPtr untouched;
        EXPECT_EQ(GetTitleSql(QString::fromUtf8(c.mode), false, untouched, c.from, c.to, QString::fromUtf8(c.list)),
                  c.expected)
            << c.mode;
        EXPECT_FALSE(untouched);
    }
    dao::RecordsetPtr unused;
    EXPECT_FALSE(GetTitleSql(QStringLiteral("treeview"), false, unused, 0, 32767, {}).isEmpty());
    // This test has no fixture to reset the shared search text, so it clears it itself.
    gSearchSQL.clear();
}

TEST_F(TitleQueries, FolderModesListOnlyTitlesWhoseVendorBelongsToTheirPlatform)
{
    // Title 3 lies inside the range but is left out because of its vendor; title 4 is left out
    // because of its missing kind.
    EXPECT_EQ(titlesOf("platform", 0, 32767), (QList<int32_t>{1, 2}));
    EXPECT_EQ(titlesOf("platform", 1, 1), (QList<int32_t>{1}));
    EXPECT_EQ(titlesOf("platform", 2, 2, "(2)"), (QList<int32_t>{2}));
    EXPECT_EQ(titlesOf("platformtype", 1, 1, "(1)"), (QList<int32_t>{1}));
    // No platform has the id -1, so this range is a valid statement that lists nothing.
    EXPECT_EQ(titlesOf("platform", -1, -1), QList<int32_t>{});
    // The whole collection also shows the title with a borrowed vendor, ordered
    // by platform name and title; a title with a missing lookup is nowhere.
    EXPECT_EQ(titlesOf("all", 0, 32767), (QList<int32_t>{1, 3, 2}));
}

TEST_F(TitleQueries, OpenTitlesStoresTheStatementAndOpensTheTitles)
{
    OpenTitles(QStringLiteral("platform"), 2, 2, {});
    EXPECT_TRUE(gSQL.endsWith(QStringLiteral("platform.idplatform >= 2 and platform.idplatform <= 2") + kOrder));
    ASSERT_TRUE(gTitles);
    EXPECT_EQ(CLng(gTitles->Fields(QStringLiteral("idcd")).Value()), 2);
    EXPECT_EQ(gTitles->Fields(QStringLiteral("nmvendor")).Value().toString(), QStringLiteral("Acme"));
    // Several joined tables have an idplatform column, so the field is asked for with its table
    // name.
    EXPECT_EQ(CLng(gTitles->Fields(QStringLiteral("platform.idplatform")).Value()), 2);

    gSearchSQL = QStringLiteral("Select * from title where nmcd like '*night*'");
    OpenTitles(QStringLiteral("search"), 0, 32767, {});
    EXPECT_EQ(gSQL, gSearchSQL);
    EXPECT_EQ(Ids(gTitles), (QList<int32_t>{1}));

    // Modes the list does not use change nothing.
    const dao::RecordsetPtr before = gTitles;
    // GetTitleSql does know "treeview" and "mediatype", but their rows are not titles, so
    // OpenTitles must ignore them just like the unknown "bogus".
    for (const char* mode : {"treeview", "mediatype", "bogus"}) {
        OpenTitles(QString::fromUtf8(mode), 0, 32767, {});
        EXPECT_EQ(gSQL, gSearchSQL) << mode;
        EXPECT_EQ(gTitles, before) << mode;
    }
}

TEST_F(TitleQueries, ARefusedStatementListsNothing)
{
    // Starting from a set with rows makes a leftover set show up below.
    OpenTitles(QStringLiteral("platform"), 0, 32767, {});
    ASSERT_EQ(Ids(gTitles), (QList<int32_t>{1, 2}));

    // The four refusals are an unknown table, an unclosed bracket in the statement's own pattern,
    // the same bracket in a bound value, and a placeholder without a value.
    const struct {
        const char* sql;
        dao::Params values;
    } refused[] = {
        {"Select * from nosuchtable", {}},
        {"Select * from title where nmcd like '[a'", {}},
        {"Select * from title where nmcd like ?", {Variant(QStringLiteral("[a"))}},
        {"Select * from title where nmcd like ?", {}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.sql);
        gSearchSQL = QString::fromUtf8(r.sql);
        gSearchParams = r.values;
        // OpenTitles returns the error text, and an empty string when the titles opened.
        EXPECT_FALSE(OpenTitles(QStringLiteral("search"), 0, 32767, {}).isEmpty()) << "the engine's text";
        ASSERT_TRUE(gTitles);
        EXPECT_TRUE(gTitles->Eof());
        // gSQL is what gTitles shows: reopened, it gives the same empty set.
        EXPECT_NE(gSQL, gSearchSQL);
        // The values must go together with the refused statement, because both are passed on when
        // gSQL is opened again.
        EXPECT_TRUE(gSQLParams.empty());
        EXPECT_TRUE(gDatabase->OpenRecordset(gSQL, gSQLParams)->Eof());
    }
}

TEST_F(TitleQueries, TheStoredSearchOpensWithItsValuesBound)
{
    gSearchSQL = QStringLiteral("Select * from title where nmcd like ?");
    // The pattern wants an o, any one character and then "ls", so "Tools" matches through its
    // "ools".
    gSearchParams = {Variant(QStringLiteral("*o?ls*"))};
    EXPECT_EQ(titlesOf("search", 0, 0), (QList<int32_t>{2}));  // what the export window opens
    EXPECT_TRUE(OpenTitles(QStringLiteral("search"), 0, 0, {}).isEmpty());
    EXPECT_EQ(gSQL, gSearchSQL);
    EXPECT_EQ(gSQLParams.size(), 1u);
    EXPECT_EQ(Ids(gTitles), (QList<int32_t>{2}));

    // Another folder's statement has no values.
    OpenTitles(QStringLiteral("platform"), 1, 1, {});
    // Values left over from the search would be bound to a statement that has no placeholder for
    // them.
    EXPECT_TRUE(gSQLParams.empty());

    // A refused bound pattern leaves the caller's set as it was.
    dao::RecordsetPtr rs;
    GetTitleSql(QStringLiteral("platform"), true, rs, 1, 1, {});
    const dao::RecordsetPtr before = rs;
    gSearchParams = {Variant(QStringLiteral("[a"))};
    // This differs from OpenTitles, which replaces the shown set with an empty one when a
    // statement is refused.
    GetTitleSql(QStringLiteral("search"), true, rs, 0, 0, {});
    EXPECT_EQ(rs, before);
}

TEST_F(TitleQueries, GetTitleSqlKeepsTheCallersSetWhenNothingOpens)
{
    dao::RecordsetPtr rs;
    GetTitleSql(QStringLiteral("platform"), true, rs, 1, 1, {});
    const dao::RecordsetPtr first = rs;
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->Updatable());

    gSearchSQL = QStringLiteral("Select * from nosuchtable");
    // The statement is returned even when it cannot be opened, so a returned text alone does not
    // prove that the set is new.
    EXPECT_EQ(GetTitleSql(QStringLiteral("search"), true, rs, 0, 32767, {}), gSearchSQL);
    EXPECT_EQ(rs, first);
    EXPECT_EQ(GetTitleSql(QStringLiteral("bogus"), true, rs, 0, 32767, {}), QString());
    EXPECT_EQ(rs, first);
    // GetTitleSql writes only to the set it is given; storing the result in the globals is the
    // work of OpenTitles.
    EXPECT_TRUE(gSQL.isEmpty());
    EXPECT_FALSE(gTitles);
}

TEST_F(TitleQueries, MediatypeListHasIdAndName)
{
    gDatabase->Execute(QStringLiteral("INSERT INTO mediatype (idmediatype, nmmediatype, iddevicetype) VALUES (2, 'DVD', 1)"));
    dao::RecordsetPtr rs;
    GetTitleSql(QStringLiteral("mediatype"), true, rs, 0, 32767, {});
    ASSERT_TRUE(rs);
    QStringList names;
    for (; !rs->Eof(); rs->MoveNext())
        names << rs->Fields(QStringLiteral("idmediatype")).Value().toString() + QLatin1Char('=')
                + rs->Fields(QStringLiteral("nmmediatype")).Value().toString();
    // The statement has no order by, so the rows are sorted here before they are compared.
    names.sort();
    EXPECT_EQ(names, (QStringList{"1=CD-ROM", "2=DVD"}));
}

TEST_F(TitleQueries, FolderTreeRowsAreVisiblePlatformsWithTheirTypes)
{
    // Built-in platforms: 1 Audio, 2 PC Software, 3 Data Discs, 4 Console
    // Games, 5 Video; types 1 Rock (1) and 2 Tools (2) come with the sample.
    const char* rows[] = {
        "INSERT INTO platform (idplatform, nmplatform) VALUES (6, 'audio')",
        "INSERT INTO type (idtype, nmtype, idplatform) VALUES (3, 'Jazz', 6)",
        "INSERT INTO type (idtype, nmtype, idplatform) VALUES (4, 'blues', 1)",
        "INSERT INTO type (idtype, nmtype, idplatform) VALUES (5, 'RPG', 4)",
        "UPDATE platform SET visible = False WHERE idplatform = 4",
    };
    // The rows add a platform that differs from "Audio" only in case, and a type "blues" that must
    // come before "Rock", which it does only if case is ignored. The type on platform 4 must
    // disappear with its hidden platform.
    for (const char* row : rows)
        gDatabase->Execute(QString::fromUtf8(row));

    dao::RecordsetPtr rs;
    GetTitleSql(QStringLiteral("treeview"), true, rs, 0, 32767, {});
    ASSERT_TRUE(rs);
    QStringList got;
    for (; !rs->Eof(); rs->MoveNext()) {
        // A platform without types still has a row, with a null type id; it is shown as "-" to
        // keep it apart from a real id.
        const Variant type = rs->Fields(QStringLiteral("idtype")).Value();
        got << QStringLiteral("%1 %2 / %3 %4")
                   .arg(rs->Fields(QStringLiteral("idplatform")).Value().toString(),
                        rs->Fields(QStringLiteral("nmplatform")).Value().toString(),
                        type.isNull() ? QStringLiteral("-") : type.toString(),
                        rs->Fields(QStringLiteral("nmtype")).Value().toString());
    }
    // Two platforms of one name each keep their rows together; a platform
    // without types gives one row; the hidden platform gives none.
    EXPECT_EQ(got, (QStringList{"1 Audio / 4 blues", "1 Audio / 1 Rock", "6 audio / 3 Jazz", "3 Data Discs / - ",
                                "2 PC Software / 2 Tools", "5 Video / - "}));
}

} // namespace
