/*
 * Checks that the look-up indexes exist and that SQLite really uses them. One test drops them from
 * a catalogue, lets OpenMainDatabase put them back, and then asks SQLite for its query plans; the
 * other looks inside the installed template. Plans are read over a separate SQLite connection,
 * after the program's own database has been closed.
 */
#include "catalog_db_fixture.h"

#include "core/catalog_indexes.h"
#include "platform/dao/shifted_vfs.h"
#include "platform/dao/text_rules.h"

#include <sqlite3.h>

namespace {

// Both tests search for these exact names, and the first also drops them by name, so a renamed
// index must be changed here and in the plan cases below.
const char* const kIndexNames[] = {"platform_nmplatform", "type_nmtype", "specific_nmspecific", "vendor_nmvendor",
                                   "mediatype_nmmediatype", "Tracks_idcd_TrackID"};

// SQLite may list automatic indexes here too, so callers test for membership and not for an exact
// list.
QStringList indexesOf(dao::Database& db)
{
    QStringList names;
    dao::RecordsetPtr rs = db.OpenRecordset(QStringLiteral("select name from sqlite_master where type = 'index'"));
    for (; !rs->Eof(); rs->MoveNext())
        names << rs->Fields(0).Value().toString();
    return names;
}

// How SQLite means to run a statement on the closed catalogue file.
QString planOf(const QString& path, const QString& statement)
{
    // The file is opened read-only through the dao layer's own VFS, and its text rules are
    // registered before the statement is prepared.
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, dao::detail::ShiftedVfsName());
    dao::detail::RegisterTextRules(db);
    sqlite3_stmt* stmt = nullptr;
    QString plan;
    // Column 3 of EXPLAIN QUERY PLAN holds the readable detail, including the index name. If
    // preparing fails the plan stays empty, and the caller's search for an index name fails with
    // it.
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + statement).toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3))) + QLatin1Char('\n');
    // Finalizing comes first because sqlite3_close refuses to close a connection that still has
    // statements; a null statement is accepted.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return plan;
}

} // namespace

// A catalogue from before the indexes gets them when the program opens it;
// the look-ups by name then use them and still ignore case.
TEST_F(CatalogDbTest, OpeningAnOlderCatalogueAddsTheLookupIndexes)
{
    makeCatalog();
    const QString path = programFile(QStringLiteral("data.cdb"));
    {
        dao::DatabasePtr db = fixture::OpenCatalog(path);
        for (const char* name : kIndexNames)
            db->Execute(QStringLiteral("DROP INDEX ") + QLatin1String(name));
        // Inserted while the index is missing, so the row must be picked up when the index is
        // built.
        db->Execute(QStringLiteral("INSERT INTO vendor (nmvendor, idplatform) VALUES ('The Foxes', 1)"));
        db->Close();
    }
    gDatabasePath = path;
    gDatabasePassword = fixture::TestPassword;
    OpenMainDatabase();
    const QStringList present = indexesOf(*gDatabase);
    for (const char* name : kIndexNames)
        EXPECT_TRUE(present.contains(QLatin1String(name))) << name;
    // The stored name is in mixed case and the search in capitals, so a match proves that case is
    // ignored.
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(
        QStringLiteral("select * from vendor where idplatform = 1 and nmvendor = 'THE FOXES'"));
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields(QStringLiteral("nmvendor")).Value().toString(), QStringLiteral("The Foxes"));
    rs->Close();
    gDatabase->Close();

    // Pairs a look-up with the index its plan must name.
    struct Case {
        const char* statement;
        const char* index;
    };
    const Case cases[] = {
        {"select * from vendor where idplatform = 1 and nmvendor = 'x'", "vendor_nmvendor"},
        {"select * from type where idplatform = 1 and nmtype = 'x'", "type_nmtype"},
        {"select * from specific where idtype = 1 and nmspecific = 'x'", "specific_nmspecific"},
        {"select * from platform where nmplatform = 'x'", "platform_nmplatform"},
        {"select * from mediatype where nmmediatype = 'x'", "mediatype_nmmediatype"},
        {"select * from Tracks where idcd = 1 order by TrackID", "Tracks_idcd_TrackID"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(planOf(path, QString::fromLatin1(c.statement)).contains(QLatin1String(c.index)))
            << c.statement << "\n" << qPrintable(planOf(path, QString::fromLatin1(c.statement)));
}

// The empty catalogue the program installs has them from the start.
TEST_F(CatalogDbTest, TemplateHasTheLookupIndexes)
{
    makeTemplate();
    // Opened through the fixture and not OpenMainDatabase, so the start-up step tested above
    // cannot be what supplies the indexes.
    dao::DatabasePtr db = fixture::OpenCatalog(programFile(QStringLiteral("data.dll")));
    const QStringList present = indexesOf(*db);
    for (const char* name : kIndexNames)
        EXPECT_TRUE(present.contains(QLatin1String(name))) << name;
}
