/*
 * A remembered key is handed out only while SQLite's running total of changed rows, the schema
 * number and the rollback flag still match what was noted when it was stored.
 */
#include "platform/dao/counter_cache.h"

#include <sqlite3.h>

namespace dao::detail {

std::optional<int64_t> CounterCache::highest(sqlite3* db, const QString& table, int schema) const
{
    // A rollback, a schema change or any other write may have moved a table's keys.
    if (rolledBack_ || schema != schema_ || sqlite3_total_changes64(db) != changes_)
        return std::nullopt;
    const auto it = highest_.constFind(table);
    if (it == highest_.constEnd())
        return std::nullopt;
    return *it;
}

void CounterCache::remember(sqlite3* db, const QString& table, int schema, int64_t highest)
{
    if (hooked_ != db) {
        sqlite3_rollback_hook(db, &CounterCache::rolledBack, this);
        hooked_ = db;
    }
    const int64_t changes = sqlite3_total_changes64(db);
    // One set of marks vouches for the whole map, so keys noted under older marks must go before
    // the marks move on.
    if (rolledBack_ || schema != schema_ || changes != changes_)
        highest_.clear();
    rolledBack_ = false;
    schema_ = schema;
    changes_ = changes;
    highest_.insert(table, highest);
}

int64_t CounterCache::changesBefore(sqlite3* db)
{
    return sqlite3_total_changes64(db);
}

void CounterCache::wroteOneRow(sqlite3* db, int64_t before)
{
    // With changes_ at 10, one written row gives 11 and the keys stay known; a trigger's extra row
    // gives 12, changes_ stays 10 and highest returns nothing.
    if (before == changes_ && sqlite3_total_changes64(db) == before + 1)
        changes_ = before + 1;
}

void CounterCache::rolledBack(void* self)
{
    static_cast<CounterCache*>(self)->rolledBack_ = true;
}

} // namespace dao::detail
