#include "dao_test_db.h"

#include "platform/dao/impl.h"
#include "platform/dao/read_apart.h"
#include "platform/dao/row_store.h"
#include "platform/dao/sql_dialect.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace dao;
using namespace dao::detail;

namespace {

TEST(ReadApart, TheShareConditionJoinsTheStatementsOwnWhere)
{
    const QString c = QStringLiteral("C");
    struct Case {
        const char* sql;
        const char* shared;   // nullptr: refused
    };
    const Case cases[] = {
        {"select * from a", "select * from a WHERE C"},
        {"select * from a, b where a.x = b.x or b.y = 2", "select * from a, b where (\na.x = b.x or b.y = 2\n) AND C"},
        {"select a.x, b.y as z from a, b where a.n in (select n from c group by n) ",
         "select a.x, b.y as z from a, b where (\na.n in (select n from c group by n)\n) AND C"},
        {"select * from a where a.t = 'where x or y'", "select * from a where (\na.t = 'where x or y'\n) AND C"},
        {"select distinct x from a", nullptr},
        {"select count(*) from a", nullptr},
        {"select x, (select max(y) from b) from a", nullptr},
        {"select x from a group by x", nullptr},
        {"select x from a where y = 1 having x > 1", nullptr},
        {"select x from a union select x from b", nullptr},
        {"select x from a limit 5", nullptr},
        {"select x from a where y = 1 -- note", nullptr},
        {"select x from a where y = 1 /* note", nullptr},
        {"select x from a where (y = 1", nullptr},
        {"update a set x = 1", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql);
        const std::optional<QString> shared = WithRowCondition(QString::fromLatin1(k.sql), c);
        EXPECT_EQ(shared.value_or(QStringLiteral("(refused)")).toStdString(), k.shared ? k.shared : "(refused)");
    }
}

// 30,000 items of many equal names and quantities, some without a name, and
// parts for some of them; the file at rest for an open that checks its pages
// while it reads.
struct SharedFile {
    TestDb t;
    DatabasePtr db;

    SharedFile()
    {
        sqlite3* raw = t.db->impl().conn->db();
        const char* fill =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
            "INSERT INTO item (name, qty, ratio) SELECT CASE WHEN i % 13 = 0 THEN NULL ELSE 'n' || (i * 7919 % 997) END, "
            "i % 200, CASE WHEN i % 3 = 0 THEN NULL ELSE (i % 17) / 4.0 END FROM n; "
            "INSERT INTO part (item, pos, name) SELECT id, 1, 'p' || (id % 50) FROM item; "
            "INSERT INTO part (item, pos, name) SELECT id, 2, 'q' || (id % 30) FROM item WHERE id % 8 = 0;";
        EXPECT_EQ(sqlite3_exec(raw, fill, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        t.db->Execute(QStringLiteral("CREATE INDEX item_qty ON item (qty)"));
        // a column that would stand for the rowid
        EXPECT_EQ(sqlite3_exec(raw, "CREATE TABLE odd (rowid INTEGER, name TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
        t.db->Execute(QStringLiteral("CREATE TABLE kind (id COUNTER, name TEXT(10))"));
        for (int k = 0; k < 10; ++k)
            t.db->Execute(QStringLiteral("INSERT INTO kind (name) VALUES ('k%1')").arg(k));
        t.closeFile();
        db = DBEngine().OpenDatabase(t.path, true, false, t.connect(), PageCheck::WhileReading);
    }
    Connection& conn() { return *db->impl().conn; }

    // The ids of a set as it lists them, and as SQLite's own ORDER BY gives them.
    std::vector<int32_t> listed(const QString& sql, const Params& params = {}, int* columns = nullptr)
    {
        std::vector<int32_t> out;
        RecordsetPtr rs = db->OpenRecordset(sql, params, dbOpenSnapshot);
        if (columns)
            *columns = rs->FieldCount();
        for (; !rs->Eof(); rs->MoveNext())
            out.push_back(CLng(rs->Fields(QStringLiteral("id"))));
        return out;
    }
    std::vector<int32_t> sorted(const QString& sql, const Params& params = {})
    {
        std::vector<int32_t> out;
        db->ReadRows(sql, params, [&](const ReadRow& row) { out.push_back(row.Value(0).toLong()); });
        return out;
    }
};

// While the file is shared with the page check, a large sorted set is read
// in shares: every row once, in SQLite's order; once the file is taken, the
// same sets are read by their own connection alone, with the same rows in
// the same order, also where the order leaves rows equal and the statement
// reads its table by an index.
TEST(ReadApart, SharesHoldEveryRowOnceInTheStatementsOrder)
{
    SharedFile f;
    ASSERT_TRUE(f.conn().sharesFile());
    struct Case {
        const char* sql;
        Params params;
        const char* index;   // the index the statement reads its outer table by
    };
    const std::vector<Case> cases = {
        {"select * from item order by name, id", {}, ""},
        // an OR that would take in rows of every share if the condition were not bracketed apart
        {"select * from item where qty < 20 or name is null order by ratio desc, name, id", {}, ""},
        {"select * from item where qty = ? or ratio > ? order by ratio, name desc, id", {Variant(7), Variant(3.5)}, ""},
        {"select * from item, part where part.item = item.id order by part.name, item.id, pos", {}, ""},
        // some fifteen items of each name, read in the order of their quantities
        {"select * from item where qty > 100 order by name", {}, "item_qty"},
    };
    std::vector<std::vector<int32_t>> shared;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql);
        const QString sql = QString::fromLatin1(k.sql);
        const std::vector<int32_t> expected = f.sorted(sql, k.params);
        ASSERT_GT(expected.size(), 1000u);
        int columns = 0;
        shared.push_back(f.listed(sql, k.params, &columns));
        if (!*k.index) {
            EXPECT_EQ(shared.back(), expected);
        }

        // the shares themselves, read apart from the set: every row once
        const Database::Impl::OpenedSource& o = f.db->impl().opened[sql];
        ASSERT_TRUE(o.apart);
        EXPECT_EQ(o.apart->index.toStdString(), k.index);
        RowStore rows;
        // (a machine of one or two cores reads every set by itself)
        ASSERT_EQ(ReadApart(f.conn(), *o.apart, o.marked.values(k.params), 0, columns, rows), ApartShares() > 1);
        if (ApartShares() < 2)
            continue;
        std::vector<int64_t> ids;
        for (int64_t r = 0; r < rows.size(); ++r)
            ids.push_back(rows.cell(r, 0).i);
        std::vector<int64_t> want(expected.begin(), expected.end());
        std::sort(ids.begin(), ids.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(ids, want);
    }

    f.db->AwaitPageCheck();
    EXPECT_FALSE(f.conn().sharesFile());
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(f.listed(QString::fromLatin1(cases[k].sql), cases[k].params), shared[k]) << cases[k].sql;
}

// What is not shared out: a table too small, statements whose plan does not
// begin with a table of their own FROM list, a table whose column is named
// rowid; and a blob in the sorted column still goes by SQLite's sort.
TEST(ReadApart, OnlyLargeTablesOfThePlansOuterLoopAreShared)
{
    SharedFile f;
    Connection& c = f.conn();
    const auto plan = [&](const char* sql) {
        return PlanApartRead(c, QString::fromLatin1(sql), {QStringLiteral("item"), QStringLiteral("part")});
    };
    const std::optional<ApartRead> items = plan("select * from item where qty > 3");
    ASSERT_TRUE(items);
    EXPECT_EQ(items->table, QStringLiteral("item"));
    EXPECT_FALSE(plan("select count(*) from item"));
    EXPECT_FALSE(plan("select distinct name from item"));
    EXPECT_FALSE(plan("select * from nosuch"));
    const std::optional<ApartRead> parts = plan("select * from part, item where part.rowid < 100 and item.id = part.item");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->table, QStringLiteral("part"));

    // ten kinds: read by the set itself
    const std::optional<ApartRead> kinds = PlanApartRead(c, QStringLiteral("select * from kind"), {QStringLiteral("kind")});
    ASSERT_TRUE(kinds);
    RowStore rows;
    EXPECT_FALSE(ReadApart(c, *kinds, {}, 0, 2, rows));
    EXPECT_EQ(rows.size(), 0);

    EXPECT_EQ(sqlite3_exec(c.db(), "CREATE TEMP VIEW few AS SELECT * FROM item WHERE id < 10", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    EXPECT_FALSE(PlanApartRead(c, QStringLiteral("select * from few"), {QStringLiteral("few")}));
    EXPECT_FALSE(PlanApartRead(c, QStringLiteral("select * from odd"), {QStringLiteral("odd")}));
}

TEST(ReadApart, ABlobInTheSortedColumnStillGoesBySqlitesSort)
{
    SharedFile f;
    // written before the open's check began: the file holds it at rest
    f.db.reset();
    {
        DatabasePtr db = DBEngine().OpenDatabase(f.t.path, true, false, f.t.connect());
        db->Execute(QStringLiteral("UPDATE item SET name = x'41' WHERE id = 29999"));
        db->Close();
    }
    f.db = DBEngine().OpenDatabase(f.t.path, true, false, f.t.connect(), PageCheck::WhileReading);
    ASSERT_TRUE(f.conn().sharesFile());
    const QString sql = QStringLiteral("select * from item order by name, id");
    const std::vector<int32_t> listed = f.listed(sql);
    EXPECT_EQ(listed, f.sorted(sql));
    EXPECT_EQ(listed.back(), 29999);
}

} // namespace
