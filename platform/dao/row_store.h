#pragma once

#include "platform/dao/column_type.h"

#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace dao::detail {

// The rows a recordset has read so far, packed as SQLite gave them (a tag
// byte and the number or text bytes per cell, whole numbers in as few bytes
// as they need), so that a large result costs little more memory than its
// data. Rows go into blocks of a fixed size that never move, so the store
// grows in large steps without copying what it holds.
class RowStore {
public:
    struct Cell {
        int storageClass = 0;   // SQLITE_NULL, SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT
        long long i = 0;
        double d = 0;
        const char* text = nullptr;
        int bytes = 0;
    };

    static constexpr size_t BlockBytes = size_t(1) << 20;

    void clear();
    int64_t size() const { return int64_t(starts_.size()); }
    // Appends the current row of a statement: columns first .. first+count-1.
    void append(sqlite3_stmt* stmt, int first, int count);
    // Takes over the rows of another store (of the same columns), after its own.
    void absorb(RowStore&& other);
    // Replaces a row with values already converted to their columns' types.
    void replace(int64_t row, const std::vector<Variant>& cells);
    // Appends such a row.
    void append(const std::vector<Variant>& cells);
    Cell cell(int64_t row, int column) const;
    // Every cell of a row into out (one per column); unlike cell() it keeps
    // no place of its own, so several threads may read rows at once.
    void cells(int64_t row, Cell* out) const;
    // Puts the rows in the given order: order[k] is the row that becomes row k.
    void reorder(const std::vector<uint32_t>& order);
    // Whether a blob was read; the store keeps it as a text.
    bool hasBlobs() const { return blobs_; }

private:
    // Room for a row of `bytes` bytes; a row never spans two blocks.
    char* reserve(size_t bytes);
    // Writes the row gathered in scratch_ and returns where it starts.
    const char* putRow();

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;    // next free byte of the last block
    size_t left_ = 0;         // free bytes in the last block
    std::vector<const char*> starts_;
    std::vector<Cell> scratch_;
    // Cell places of the row read last, so that reading its fields one by
    // one does not walk the row again.
    mutable int64_t offsetsRow_ = -1;
    mutable std::vector<const char*> offsets_;
    int columns_ = 0;
    bool blobs_ = false;
};

} // namespace dao::detail
