#pragma once

#include "platform/dao/column_type.h"

#include <cstdint>
#include <vector>

struct sqlite3_stmt;

namespace dao::detail {

// The rows a recordset has read so far, packed as SQLite gave them (a type
// byte and the number or text bytes per cell), so that a large result costs
// little more memory than its data.
class RowStore {
public:
    struct Cell {
        int storageClass = 0;   // SQLITE_NULL, SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT
        long long i = 0;
        double d = 0;
        const char* text = nullptr;
        int bytes = 0;
    };

    void clear();
    int64_t size() const { return int64_t(starts_.size()); }
    // Appends the current row of a statement: columns first .. first+count-1.
    void append(sqlite3_stmt* stmt, int first, int count);
    // Replaces a row with values already converted to their columns' types.
    void replace(int64_t row, const std::vector<Variant>& cells);
    Cell cell(int64_t row, int column) const;

private:
    void putCell(const Cell& c);
    std::vector<char> data_;
    std::vector<uint64_t> starts_;
    // Cell offsets of the row read last, so that reading its fields one by
    // one does not walk the row again.
    mutable int64_t offsetsRow_ = -1;
    mutable std::vector<uint64_t> offsets_;
    int columns_ = 0;
};

} // namespace dao::detail
