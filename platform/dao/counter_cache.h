#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

struct sqlite3;

namespace dao::detail {

// The highest key each numbered table held when it was last read, kept for
// the next new rows while nothing but the connection's own one-row writes
// has changed the file since: a run of new rows then does not read the
// table's highest key back for every row. Only for a connection that is the
// file's one writer.
class CounterCache {
public:
    // The table's highest stored key, when nothing has changed it since it was read.
    std::optional<int64_t> highest(sqlite3* db, const QString& table, int schema) const;
    void remember(sqlite3* db, const QString& table, int schema, int64_t highest);
    // Around a statement of the connection that writes one row, not a
    // numbered key above the ones handed out: the rows known stay known when
    // it changed that one row and nothing else.
    static int64_t changesBefore(sqlite3* db);
    void wroteOneRow(sqlite3* db, int64_t before);

private:
    static void rolledBack(void* self);

    QHash<QString, int64_t> highest_;   // by lower-case table name
    int64_t changes_ = -1;              // the connection's count of changed rows when they were true
    int schema_ = -1;
    bool rolledBack_ = false;
    sqlite3* hooked_ = nullptr;
};

} // namespace dao::detail
