#include "dao_test_db.h"

#include "platform/dao/row_order.h"
#include "platform/dao/row_store.h"
#include "platform/dao/sql_dialect.h"
#include "platform/dao/text_rules.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

using namespace dao;
using namespace dao::detail;

namespace {

// A raw in-memory database with the engine's text rules, for comparing the
// engine's sort with SQLite's own ORDER BY over the same rows.
struct RawDb {
    sqlite3* db = nullptr;
    RawDb()
    {
        sqlite3_open(":memory:", &db);
        RegisterTextRules(db);
        run("PRAGMA threads = 0");
    }
    ~RawDb() { sqlite3_close(db); }
    void run(const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    sqlite3_stmt* prepare(const QString& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        return stmt;
    }
    // The first column of every row, in the order SQLite gives them.
    std::vector<long long> ids(const QString& sql)
    {
        std::vector<long long> out;
        sqlite3_stmt* stmt = prepare(sql);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out.push_back(sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
        return out;
    }
};

// Texts that meet every branch of the three text orders: case, accents,
// other scripts, prefixes of eight bytes and more, control characters.
const char* const kTexts[] = {"", "a", "A", "ab", "abc", "ABC", "abcdefgh", "ABCDEFGH", "abcdefghi", "abcdefghI",
                              "abcdefgh\xc3\xa9", "abcdefgi", "\xc3\xa9", "e", "E", "f", "Zo\xc3\xab", "zoe",
                              "\xc3\x89ve", "eve", "eve ", "1", "10", "9", "\xc3\xbc" "ber", "uber", "a\x01", "\x7f",
                              "[", "_", "\xe2\x82\xac", "\xf0\x9f\x8e\xb5", "Stra\xc3\x9f" "e", "strasse"};

// Rows over every storage class, with many ties; the table's own order
// (by rowid) is the order they are read in.
void FillTable(RawDb& raw)
{
    raw.run("CREATE TABLE t (id INTEGER PRIMARY KEY, v, w TEXT COLLATE GENERAL, x TEXT COLLATE NOCASE, y TEXT)");
    sqlite3_stmt* insert = raw.prepare(QStringLiteral("INSERT INTO t (v, w, x, y) VALUES (?, ?, ?, ?)"));
    const int texts = int(std::size(kTexts));
    unsigned seed = 7;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    for (int r = 0; r < 400; ++r) {
        switch (next(6)) {
        case 0: sqlite3_bind_null(insert, 1); break;
        case 1: sqlite3_bind_int64(insert, 1, next(7) - 3); break;
        case 2: sqlite3_bind_double(insert, 1, (next(13) - 6) / 2.0); break;
        case 3: sqlite3_bind_int64(insert, 1, next(2) ? INT64_MAX : INT64_MIN); break;
        default: sqlite3_bind_text(insert, 1, kTexts[next(texts)], -1, SQLITE_STATIC); break;
        }
        // now and then a text too long for a short cell, differing only at its end
        const std::string longText = std::string(300, 'L') + kTexts[next(texts)];
        for (int c = 2; c <= 4; ++c) {
            if (next(10) == 0)
                sqlite3_bind_null(insert, c);
            else if (next(12) == 0)
                sqlite3_bind_text(insert, c, longText.c_str(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_text(insert, c, kTexts[next(texts)], -1, SQLITE_STATIC);
        }
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    // Texts with a Nul inside, where SQLite's NOCASE stops comparing.
    for (const std::string& text : {std::string("ab\0c", 4), std::string("ab\0d", 4), std::string("AB\0", 3),
                                   std::string("ab", 2), std::string("abcdefg\0z", 9)}) {
        sqlite3_bind_int64(insert, 1, 1);
        for (int c = 2; c <= 4; ++c)
            sqlite3_bind_text(insert, c, text.data(), int(text.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

// The ids of the statement's rows sorted by the engine, in its order.
std::vector<long long> EngineOrder(RawDb& raw, const QString& sql)
{
    const std::optional<OrderedSelect> order = AsOrderedSelect(sql);
    EXPECT_TRUE(order) << sql.toStdString();
    if (!order)
        return {};
    sqlite3_stmt* stmt = raw.prepare(order->sqlWithoutOrder);
    const std::optional<std::vector<SortKey>> keys = ResolveOrder(raw.db, stmt, 0, *order);
    EXPECT_TRUE(keys) << sql.toStdString();
    RowStore rows;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        rows.append(stmt, 0, sqlite3_column_count(stmt));
    sqlite3_finalize(stmt);
    std::vector<long long> out;
    if (!keys || !SortRows(rows, *keys))
        return out;
    for (int64_t r = 0; r < rows.size(); ++r)
        out.push_back(rows.cell(r, 0).i);
    return out;
}

} // namespace

// The engine's sort puts rows exactly where SQLite's ORDER BY puts them, for
// every storage class, each text order, both directions and several keys;
// rows with equal keys stay in the order they were read.
TEST(RowOrder, RowsComeInTheOrderSqliteGivesThem)
{
    RawDb raw;
    FillTable(raw);
    const char* const orders[] = {"v",          "v desc",        "w",         "w desc",     "x",
                                  "x desc",     "y",             "y desc",    "w, x",       "x desc, v",
                                  "y, w desc",  "w, x, y",       "v, w desc, x desc, y",    "t.w, t.v"};
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        const QString sql = QStringLiteral("select id, v, w, x, y from t order by ") + QString::fromLatin1(order);
        // SQLite's own order of the ties is made explicit by the id
        const std::vector<long long> expected = raw.ids(sql + QStringLiteral(", id"));
        EXPECT_EQ(EngineOrder(raw, sql), expected);
    }
}

// What may be sorted by the engine: an order of column names that ends the
// statement, over a FROM list of plain table names; the rest stays SQLite's.
TEST(RowOrder, OnlyAPlainOrderOfColumnsIsTakenOver)
{
    const auto order = AsOrderedSelect(
        QStringLiteral("SELECT * FROM a, [b] WHERE a.id = b.id and a.id in (select id from c order by x) "
                       "ORDER BY a.name, [b].[x] DESC, n asc"));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->sqlWithoutOrder,
              QStringLiteral("SELECT * FROM a, [b] WHERE a.id = b.id and a.id in (select id from c order by x)"));
    ASSERT_EQ(order->terms.size(), 3u);
    EXPECT_EQ(order->terms[0].table, QStringLiteral("a"));
    EXPECT_EQ(order->terms[0].column, QStringLiteral("name"));
    EXPECT_FALSE(order->terms[0].descending);
    EXPECT_EQ(order->terms[1].table, QStringLiteral("b"));
    EXPECT_EQ(order->terms[1].column, QStringLiteral("x"));
    EXPECT_TRUE(order->terms[1].descending);
    EXPECT_TRUE(order->terms[2].table.isEmpty());
    EXPECT_EQ(order->tables, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));

    for (const char* sql : {
             "select * from a",
             "select * from a order by name limit 3",
             "select * from a order by name collate nocase",
             "select * from a order by 1",
             "select * from a order by length(name)",
             "select * from a order by name,",
             "select * from a order by name nulls last",
             "select * from a t order by t.name",
             "select * from a as t order by name",
             "select * from a join b on a.id = b.id order by name",
             "select * from main.a order by name",
             "select * from (select * from a) order by name",
             "select * from a union select * from b order by name",
             "select top 5 * from a order by name",
             "insert into a select * from b order by name",
         }) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(AsOrderedSelect(QString::fromLatin1(sql)));
    }
}

// A term is the engine's only when it names one result column straight from
// a table column, as SQLite resolves it: an alias, a name one table has; not
// an expression, a name two tables have (SQLite's error), a view's column.
TEST(RowOrder, TermsResolveToResultColumnsAsSqliteResolvesThem)
{
    RawDb raw;
    raw.run("CREATE TABLE a (id INTEGER PRIMARY KEY, name TEXT COLLATE GENERAL, n INTEGER, code TEXT COLLATE NOCASE, "
            "tail TEXT COLLATE RTRIM)");
    raw.run("CREATE TABLE b (id INTEGER PRIMARY KEY, label TEXT, n INTEGER)");
    raw.run("CREATE VIEW v AS SELECT * FROM a");
    struct Case {
        const char* sql;
        int column;   // -1: not the engine's
        TextOrder text;
    };
    const Case cases[] = {
        {"select * from a, b where a.id = b.id order by a.name", 1, TextOrder::General},
        {"select * from a, b where a.id = b.id order by name", 1, TextOrder::General},
        {"select * from a, b where a.id = b.id order by code", 3, TextOrder::NoCase},
        {"select * from a, b where a.id = b.id order by b.label", 6, TextOrder::Binary},
        {"select label, name as n from a, b order by n", 1, TextOrder::General},
        {"select * from a, b order by id", -1, TextOrder::Binary},
        {"select * from a, b order by n", -1, TextOrder::Binary},
        {"select a.id from a, b order by n", -1, TextOrder::Binary},
        {"select name || 'x' as k from a order by k", -1, TextOrder::Binary},
        {"select * from a order by tail", -1, TextOrder::Binary},
        {"select * from a order by b.label", -1, TextOrder::Binary},
        {"select * from v order by name", -1, TextOrder::Binary},
        {"select * from v order by v.name", -1, TextOrder::Binary},
        {"select name from a order by id", -1, TextOrder::Binary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const std::optional<OrderedSelect> order = AsOrderedSelect(QString::fromLatin1(c.sql));
        ASSERT_TRUE(order);
        sqlite3_stmt* stmt = raw.prepare(order->sqlWithoutOrder);
        const std::optional<std::vector<SortKey>> keys = ResolveOrder(raw.db, stmt, 0, *order);
        sqlite3_finalize(stmt);
        if (c.column < 0) {
            EXPECT_FALSE(keys);
            continue;
        }
        ASSERT_TRUE(keys);
        ASSERT_EQ(keys->size(), 1u);
        EXPECT_EQ((*keys)[0].column, c.column);
        EXPECT_EQ((*keys)[0].text, c.text);
    }
}

// The engine sorts only where SQLite would sort the whole result first; an
// index that gives the order lets SQLite hand out rows without reading all.
TEST(RowOrder, OnlyAWholeSortIsTakenOver)
{
    sqlite3* db = nullptr;
    RawDb raw;
    raw.run("CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT COLLATE GENERAL, code INTEGER)");
    raw.run("CREATE UNIQUE INDEX item_code ON item (code)");
    db = raw.db;
    EXPECT_TRUE(SortsWholeResult(db, QStringLiteral("select * from item order by name")));
    EXPECT_TRUE(SortsWholeResult(db, QStringLiteral("select * from item where code > ? order by name desc")));
    EXPECT_FALSE(SortsWholeResult(db, QStringLiteral("select * from item order by id")));
    EXPECT_FALSE(SortsWholeResult(db, QStringLiteral("select * from item order by code")));
    EXPECT_FALSE(SortsWholeResult(db, QStringLiteral("select * from nothing order by name")));
}

// Through a recordset: the same rows in the same order as SQLite's own sort,
// the count of rows reached as before, SQLite's errors for what it refuses,
// and a blob in the sorted column (kept as text by the store) still placed
// after every text.
TEST(RowOrder, RecordsetsKeepTheirOrderCountAndErrors)
{
    TestDb t;
    t.db->BeginTrans();
    for (int i = 0; i < 300; ++i)
        t.db->Execute(QStringLiteral("INSERT INTO item (name, qty, ratio) VALUES (%1, %2, %3)")
                          .arg(i % 7 ? QStringLiteral("'%1'").arg(QString::fromUtf8(kTexts[i % std::size(kTexts)]))
                                     : QStringLiteral("Null"))
                          .arg(i % 5)
                          .arg(i % 3 ? QString::number(i % 11) : QStringLiteral("Null")));
    t.db->CommitTrans();
    const auto ids = [&](const QString& sql) {
        std::vector<int32_t> out;
        RecordsetPtr rs = t.db->OpenRecordset(sql, dbOpenSnapshot);
        for (; !rs->Eof(); rs->MoveNext())
            out.push_back(CLng(rs->Fields(QStringLiteral("id"))));
        return out;
    };
    const auto sqliteIds = [&](const QString& sql) {
        std::vector<int32_t> out;
        t.db->ReadRows(sql, {}, [&](const ReadRow& row) { out.push_back(row.Value(0).toLong()); });
        return out;
    };
    for (const char* order : {"name, id", "qty desc, name, id", "ratio, qty desc, id", "name desc, ratio desc, id"}) {
        SCOPED_TRACE(order);
        const QString single = QStringLiteral("select * from item order by ") + QString::fromLatin1(order);
        EXPECT_EQ(ids(single), sqliteIds(single));
    }

    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item order by name, id"), dbOpenSnapshot);
    EXPECT_EQ(rs->RecordCount(), 1);
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 300);
    // read again after a change, in the order of the rows as they are now
    t.db->Execute(QStringLiteral("INSERT INTO item (name) VALUES ('0 first')"));
    rs->Requery();
    std::vector<int32_t> again;
    for (; !rs->Eof(); rs->MoveNext())
        again.push_back(CLng(rs->Fields(QStringLiteral("id"))));
    EXPECT_EQ(again, sqliteIds(QStringLiteral("select * from item order by name, id")));
    EXPECT_EQ(rs->RecordCount(), 301);

    // With "*" SQLite takes the first result column of the name; with a list
    // of columns the name is the two tables' and SQLite refuses it.
    t.db->Execute(QStringLiteral("INSERT INTO part (item, pos, name) VALUES (1, 1, 'p')"));
    const QString first = QStringLiteral("select * from item, part order by name, pos");
    EXPECT_EQ(ids(first), sqliteIds(first));
    const QString ambiguous = QStringLiteral("select item.id from item, part order by name");
    const int refused = EngineErrorOf([&] { t.db->OpenRecordset(ambiguous, dbOpenSnapshot); });
    EXPECT_NE(refused, 0);
    EXPECT_EQ(refused, EngineErrorOf([&] { t.db->ReadRows(ambiguous, {}, [](const ReadRow&) {}); }));
    EXPECT_NE(EngineErrorOf([&] { t.db->OpenRecordset(QStringLiteral("select * from item order by nosuch")); }), 0);

    t.db->Execute(QStringLiteral("INSERT INTO item (name) VALUES (x'41')"));
    const QString withBlob = QStringLiteral("select * from item order by name, id");
    EXPECT_EQ(ids(withBlob), sqliteIds(withBlob));
}
