#include "platform/dao/read_apart.h"

#include "platform/dao/column_type.h"
#include "platform/dao/connection.h"
#include "platform/dao/row_order.h"
#include "platform/dao/row_store.h"
#include "platform/dao/sql_dialect.h"
#include "platform/runtime/error.h"
#include "platform/runtime/threads.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace dao::detail {

namespace {

// Below this many rowids in the outermost table, opening the readers costs
// more than sharing the rows out gains.
constexpr int64_t ApartFromRowids = 20000;
// Each share walks the outer loop's whole range, so more shares gain less;
// a core is left to the page check beside and one to the rest.
constexpr unsigned MostShares = 6;
constexpr unsigned CoresLeft = 2;

// The outermost loop of a plan and the index it reads its table by ("" for
// the rowids): "SCAN t", "SEARCH t USING INTEGER PRIMARY KEY (...)", "SCAN t
// USING [COVERING] INDEX i", "SEARCH t USING [COVERING] INDEX i (...)";
// false for any other loop.
bool outermostLoop(const std::vector<PlanStep>& plan, QString* table, QString* index)
{
    if (plan.empty() || plan.front().depth != 0)
        return false;
    QList<QByteArray> words = plan.front().detail.split(' ');
    if (words.size() < 2 || (words[0] != "SCAN" && words[0] != "SEARCH"))
        return false;
    *table = QString::fromUtf8(words[1]);
    index->clear();
    words.remove(0, 2);
    if (words.isEmpty())
        return plan.front().detail.startsWith("SCAN ");
    if (words.size() >= 4 && words[0] == "USING" && words[1] == "INTEGER" && words[2] == "PRIMARY" && words[3] == "KEY")
        return true;
    if (words.size() >= 2 && words[0] == "USING" && words[1] == "COVERING")
        words.removeAt(1);
    if (words.size() < 3 || words[0] != "USING" || words[1] != "INDEX")
        return false;
    *index = QString::fromUtf8(words[2]);
    return words.size() == 3 || words[3].startsWith('(');
}

// The lowest and highest rowid of a table; false for an empty one.
bool rowidRange(sqlite3* db, const QString& table, int64_t* low, int64_t* high)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = QStringLiteral("SELECT min(rowid), max(rowid) FROM %1").arg(QuoteName(table)).toUtf8();
    bool found = false;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER) {
        *low = sqlite3_column_int64(stmt, 0);
        *high = sqlite3_column_int64(stmt, 1);
        found = true;
    }
    sqlite3_finalize(stmt);
    return found;
}

// Reads one share to its end into rows; false on any failure.
bool readShare(sqlite3* db, const QByteArray& sql, const std::vector<Variant>& params, int64_t first,
               int64_t last, int firstColumn, int columns, RowStore& rows)
{
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr);
    // Finalized also when the store runs out of memory.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    const int marks = int(params.size());
    if (prepared != SQLITE_OK || !raw || sqlite3_bind_parameter_count(raw) != marks + 2
        || sqlite3_column_count(raw) != firstColumn + columns)
        return false;
    for (int i = 0; i < marks; ++i)
        BindValue(raw, i + 1, params[size_t(i)]);
    sqlite3_bind_int64(raw, marks + 1, first);
    sqlite3_bind_int64(raw, marks + 2, last);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        rows.append(raw, firstColumn, columns);
    return rc == SQLITE_DONE;
}

} // namespace

std::optional<ApartRead> PlanApartRead(Connection& conn, const QString& sqlWithoutOrder,
                                       const std::vector<QString>& tables)
{
    const std::optional<std::vector<PlanStep>> plan = QueryPlan(conn.db(), sqlWithoutOrder);
    if (!plan)
        return std::nullopt;
    QString outer, index;
    if (!outermostLoop(*plan, &outer, &index))
        return std::nullopt;
    const auto listed = std::find_if(tables.begin(), tables.end(), [&](const QString& t) {
        return t.compare(outer, Qt::CaseInsensitive) == 0;
    });
    if (listed == tables.end())
        return std::nullopt;
    try {
        // A column of that name would stand for the rowid in the condition.
        const auto info = conn.table(*listed);
        if (info->columnIndex(QStringLiteral("rowid")) >= 0)
            return std::nullopt;
    } catch (const RtError&) {
        return std::nullopt;
    }
    // The unary plus keeps SQLite from using the range for the loop itself:
    // each share then walks the rows as the whole statement does.
    const QString rowid = QStringLiteral("+") + QuoteName(*listed) + QStringLiteral(".rowid");
    const std::optional<QString> shared =
        WithRowCondition(sqlWithoutOrder, rowid + QStringLiteral(" >= ? AND ") + rowid + QStringLiteral(" <= ?"));
    if (!shared || QueryPlan(conn.db(), *shared) != plan)
        return std::nullopt;
    return ApartRead{*listed, index, *shared, {}};
}

std::optional<std::vector<SortKey>> ApartOrder(sqlite3* db, const ApartRead& plan, sqlite3_stmt* stmt,
                                               int firstColumn, const std::vector<QString>& tables,
                                               const std::vector<SortKey>& keys)
{
    std::vector<SortKey> order = keys;
    if (plan.index.isEmpty())
        return order;
    const std::optional<std::vector<SortKey>> ties = IndexOrder(db, stmt, firstColumn, plan.table, plan.index, tables);
    if (!ties)
        return std::nullopt;
    order.insert(order.end(), ties->begin(), ties->end());
    return order;
}

unsigned ApartShares()
{
    return ThreadsToUse(MostShares, CoresLeft);
}

bool ReadApart(Connection& conn, const ApartRead& plan, const std::vector<Variant>& params, int firstColumn,
               int columns, RowStore& rows)
{
    const unsigned shares = ApartShares();
    int64_t low = 0, high = 0;
    if (shares < 2 || !rowidRange(conn.db(), plan.table, &low, &high))
        return false;
    const uint64_t span = uint64_t(high) - uint64_t(low);
    if (span < uint64_t(ApartFromRowids))
        return false;
    // Share k holds the rowids from bound[k] to bound[k + 1] - 1; the first
    // and the last are open-ended.
    std::vector<int64_t> bound(shares + 1);
    bound[0] = std::numeric_limits<int64_t>::min();
    for (unsigned k = 1; k < shares; ++k)
        bound[k] = int64_t(uint64_t(low) + span / shares * k);
    bound[shares] = std::numeric_limits<int64_t>::max();
    const auto lastOf = [&](unsigned k) { return k + 1 == shares ? bound[shares] : bound[k + 1] - 1; };

    const QByteArray sql = plan.sql.toUtf8();
    const QByteArray path = conn.path().toUtf8();
    std::vector<RowStore> stores(shares);
    std::vector<char> read(shares, 0);
    // each share binds its own copy of the values
    const std::vector<std::vector<Variant>> values(shares, params);
    const unsigned ran = RunOnThreads(shares, [&](unsigned k) {
        sqlite3* db = conn.db();
        if (k > 0) {
            int rc = SQLITE_OK;
            db = OpenReader(path, &rc);
            if (!db)
                return;
            // A share reads its pages about once: a small cache is enough.
            sqlite3_exec(db, "PRAGMA cache_size = -512", nullptr, nullptr, nullptr);
        }
        try {
            read[k] = readShare(db, sql, values[k], bound[k], lastOf(k), firstColumn, columns, stores[k]);
        } catch (...) {
            read[k] = 0;
        }
        if (k > 0)
            sqlite3_close(db);
    });
    if (ran != shares || std::count(read.begin(), read.end(), 0) != 0)
        return false;
    // Joined apart first: running out of memory halfway leaves rows empty.
    RowStore all;
    for (RowStore& s : stores)
        all.absorb(std::move(s));
    rows = std::move(all);
    return true;
}

} // namespace dao::detail
