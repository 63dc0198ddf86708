#pragma once

#include "platform/dao/row_store.h"
#include "platform/dao/sql_dialect.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The engine's own sort of a read-only result, in place of SQLite's sorter:
// SQLite then only reads the rows, and the rows the recordset stores anyway
// are put in order by their cells, compared exactly as SQLite's ORDER BY
// compares them (Null first, then numbers, then texts by their column's
// collation). Rows with equal keys keep the order they were read in.
namespace dao::detail {

enum class TextOrder { Binary, NoCase, General };

struct SortKey {
    int column = 0;   // in the row store
    bool descending = false;
    TextOrder text = TextOrder::Binary;
};

// The steps of SQLite's plan for a statement, each with its depth (0 for
// the outermost); nothing when the statement does not prepare.
struct PlanStep {
    int depth = 0;
    QByteArray detail;
    bool operator==(const PlanStep&) const = default;
};
std::optional<std::vector<PlanStep>> QueryPlan(sqlite3* db, const QString& sql);

// Whether SQLite sorts the statement's whole result before its first row.
// Only then may the engine sort instead: with an index that gives the order,
// SQLite hands out the first rows without reading the rest.
bool SortsWholeResult(sqlite3* db, const QString& sql);

// The keys of the terms over the result columns of stmt (the statement
// without its order): each term must name exactly one result column, taken
// straight from a table column of a known collation, just as SQLite would
// resolve it; otherwise nothing, and SQLite sorts.
std::optional<std::vector<SortKey>> ResolveOrder(sqlite3* db, sqlite3_stmt* stmt, int firstColumn,
                                                 const OrderedSelect& order);

// The keys that put the rows of stmt in the order of an index over one of
// its tables, as a loop over that index reads them: its key columns, each
// in the index's direction and collation. Nothing when a key column is an
// expression or does not resolve to one result column.
std::optional<std::vector<SortKey>> IndexOrder(sqlite3* db, sqlite3_stmt* stmt, int firstColumn, const QString& table,
                                               const QString& index, const std::vector<QString>& tables);

// Puts the rows in the order of the keys. False, with the rows as they were,
// when a cell's order cannot be known from the store (a blob, which SQLite
// puts after every text, is kept as text).
bool SortRows(RowStore& rows, const std::vector<SortKey>& keys);

} // namespace dao::detail
