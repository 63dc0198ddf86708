/*
 * Checks which counter value a new row gets when other writes reach the same table between two
 * rows of an open set. A table of cases pairs a write with the distance it should put between
 * keys, and one loop runs them, with a fresh database for each case. A second test does the same
 * across two shared connections to one file. Keys are read from the pending row, between AddNew
 * and Update.
 */
#include "dao_test_db.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dao;

namespace {

int32_t addRow(Recordset& rs, const char* name)
{
    rs.AddNew();
    // The counter is there as soon as AddNew returns, so it can be read before the row is stored.
    const int32_t id = CLng(rs.Fields(QStringLiteral("id")));
    rs.Fields(QStringLiteral("name")) = Variant(name);
    rs.Update();
    return id;
}

} // namespace

// A run of new rows numbers on from the keys it handed out, and above any
// key another write put into the table between two of its rows.
TEST(NewKeys, GoOnAboveWhatOtherWritesGaveMeanwhile)
{
    struct Case {
        const char* what;
        std::function<void(Database&, int32_t first)> write;
        // Counted from the key passed to write, which the loop below sets to the second row's.
        // With that key at 5, a row given 55 makes the next key 56, hence 51.
        int32_t expectedAfterFirst;   // the next key, less the first row's
    };
    const auto run = [](Database& db, const QString& sql) { db.Execute(sql); };
    const std::vector<Case> cases{
        {"a row of another table", [&](Database& db, int32_t first) {
             run(db, QStringLiteral("INSERT INTO part (item, pos, name) VALUES (%1, 1, 'p')").arg(first));
         }, 1},
        {"a row a statement numbered", [&](Database& db, int32_t) {
             run(db, QStringLiteral("INSERT INTO item (name) VALUES ('s')"));
         }, 2},
        {"a row given a higher key", [&](Database& db, int32_t first) {
             run(db, QStringLiteral("INSERT INTO item (id, name) VALUES (%1, 'k')").arg(first + 50));
         }, 51},
        {"a key raised", [&](Database& db, int32_t first) {
             run(db, QStringLiteral("UPDATE item SET id = %1 WHERE id = %2").arg(first + 70).arg(first));
         }, 71},
        {"a row of another set", [&](Database& db, int32_t) {
             RecordsetPtr other = db.OpenRecordset(QStringLiteral("select * from item"));
             addRow(*other, "o");
         }, 2},
        {"a committed group", [&](Database& db, int32_t first) {
             db.BeginTrans();
             run(db, QStringLiteral("INSERT INTO item (id, name) VALUES (%1, 'g')").arg(first + 20));
             db.CommitTrans();
         }, 21},
        {"a savepoint's row kept", [&](Database& db, int32_t first) {
             db.BeginTrans();
             db.BeginTrans();
             run(db, QStringLiteral("INSERT INTO item (id, name) VALUES (%1, 'v')").arg(first + 30));
             db.CommitTrans();
             db.CommitTrans();
         }, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDb t;
        t.addItems(3);
        RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("item"));
        const int32_t first = addRow(*rs, "first");
        EXPECT_EQ(addRow(*rs, "second"), first + 1);
        // The write gets the newest key of the open set, so a raised or inserted key is measured
        // from there.
        c.write(*t.db, first + 1);
        rs->AddNew();
        EXPECT_EQ(CLng(rs->Fields(QStringLiteral("id"))), first + 1 + c.expectedAfterFirst);
        rs->CancelUpdate();
    }
}

// Two shared openers of one file: each new row is above what the other stored.
TEST(NewKeys, SharedOpenersSeeEachOthersKeys)
{
    TestDb t;
    t.db->Close();
    DatabasePtr a = DBEngine().OpenDatabase(t.path, false, false, t.connect());
    DatabasePtr b = DBEngine().OpenDatabase(t.path, false, false, t.connect());
    RecordsetPtr rs = a->OpenRecordset(QStringLiteral("item"));
    const int32_t first = addRow(*rs, "a1");
    b->Execute(QStringLiteral("INSERT INTO item (id, name) VALUES (%1, 'b')").arg(first + 40));
    // The key jumps from first to first + 41, as the other connection stored first + 40 in
    // between.
    EXPECT_EQ(addRow(*rs, "a2"), first + 41);
    RecordsetPtr other = b->OpenRecordset(QStringLiteral("item"));
    EXPECT_EQ(addRow(*other, "b2"), first + 42);
    EXPECT_EQ(addRow(*rs, "a3"), first + 43);
}
