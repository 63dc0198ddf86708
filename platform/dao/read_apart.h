#pragma once

#include "platform/dao/row_order.h"
#include "platform/runtime/variant.h"

#include <QString>

#include <optional>
#include <vector>

// A large result the engine sorts itself, read in shares at once: each share
// a range of the rowids of the plan's outermost table, on a read-only
// connection and a thread of its own. Only while the file is read on a
// shared lock (beside the page check), when another connection sees exactly
// what the recordset's own connection sees.
namespace dao::detail {

class Connection;

struct ApartRead {
    QString table;   // the outermost table of SQLite's plan
    // The index the whole statement reads that table by, "" when it reads it
    // in the order of its rowids. The shares come back in rowid order, so
    // rows the statement's order leaves equal are then put in the index's
    // order (ties in SQLite's read order, as a read on one connection has them).
    QString index;
    // The statement without its order, with two more marks at its end: the
    // first and the last rowid of a share.
    QString sql;
    // The keys the shares' rows are sorted by (ApartOrder).
    std::vector<SortKey> order;
};

// How the statement (without its order, over the tables of its FROM list)
// can be read in shares; nothing when its plan does not begin with a loop
// over one of those tables, by its rowids or by one index, or the share's
// condition would change the plan.
std::optional<ApartRead> PlanApartRead(Connection& conn, const QString& sqlWithoutOrder,
                                       const std::vector<QString>& tables);

// The keys a shared read sorts its rows by: the set's own, then the plan's
// index's, if any; nothing when the index's order cannot be had from the
// result columns.
std::optional<std::vector<SortKey>> ApartOrder(sqlite3* db, const ApartRead& plan, sqlite3_stmt* stmt,
                                               int firstColumn, const std::vector<QString>& tables,
                                               const std::vector<SortKey>& keys);

// How many shares a read is split into on this machine (1: it is not).
unsigned ApartShares();

// Reads every row of the plan's statement into rows (empty before), share
// after share in the order of the table's rowids. False, with rows left
// empty, when the table is too small to be worth it or a share did not read
// to its end: the caller then reads the statement itself and meets any
// error as usual.
bool ReadApart(Connection& conn, const ApartRead& plan, const std::vector<Variant>& params, int firstColumn,
               int columns, RowStore& rows);

} // namespace dao::detail
