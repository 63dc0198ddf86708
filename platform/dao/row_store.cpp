/*
 * Packs rows into large memory blocks and reads their cells back. A row comes either straight from
 * an SQLite statement or from Variant values, which are first gathered in scratch_, then measured
 * and written; both ways yield the same cell format. starts_ holds one pointer per row, so sorting
 * or replacing a row changes pointers and leaves the packed bytes alone. Cells differ in length,
 * so a column is found by walking the row from its start. free_ and left_ describe the tail of the
 * last block, and each write must leave them in step.
 */
#include "platform/dao/row_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace dao::detail {

namespace {

// Tag bytes: a null; a whole number in 1 to 8 bytes (little-endian, sign
// extended); a double; a text with a 1-byte or a 4-byte length.
constexpr unsigned char TagNull = 0;
constexpr unsigned char TagInt = 1;   // TagInt + n - 1 for n bytes
constexpr unsigned char TagFloat = 9;
// Tags below this one have a size that follows from the tag alone, and skipCell() relies on that
// to size its table.
constexpr unsigned char TagShortText = 10;
constexpr unsigned char TagText = 11;

static_assert(std::endian::native == std::endian::little, "whole numbers are copied as they lie in memory");

// The fewest bytes that still hold v with its sign: 127 and -128 take one byte, 128 needs nine
// bits and so takes two. Zero has no magnitude bits, but the sign bit still gives it one byte.
int intBytes(long long v)
{
    // the bits that differ from the sign, and the sign bit itself
    const unsigned long long magnitude = static_cast<unsigned long long>(v ^ (v >> 63));
    const int bits = 64 - std::countl_zero(magnitude) + 1;
    return std::min(8, (bits + 7) / 8);
}

// Must agree byte for byte with writeCell(), because putRow() reserves this sum and then writes
// without a further check. A text of 255 bytes takes 2 + 255, one of 256 bytes takes 5 + 256.
size_t cellBytes(const RowStore::Cell& c)
{
    switch (c.storageClass) {
    case SQLITE_INTEGER: return 1 + size_t(intBytes(c.i));
    case SQLITE_FLOAT: return 1 + sizeof c.d;
    case SQLITE_TEXT: return (c.bytes < 256 ? 2 : 5) + size_t(c.bytes);
    default: return 1;
    }
}

char* writeCell(char* p, const RowStore::Cell& c)
{
    switch (c.storageClass) {
    case SQLITE_INTEGER: {
        const int n = intBytes(c.i);
        *p++ = char(TagInt + n - 1);
        const unsigned long long u = static_cast<unsigned long long>(c.i);
        for (int k = 0; k < n; ++k)
            *p++ = char((u >> (8 * k)) & 0xff);
        return p;
    }
    case SQLITE_FLOAT:
        *p++ = char(TagFloat);
        std::memcpy(p, &c.d, sizeof c.d);
        return p + sizeof c.d;
    case SQLITE_TEXT:
        if (c.bytes < 256) {
            *p++ = char(TagShortText);
            *p++ = char(c.bytes);
        } else {
            *p++ = char(TagText);
            const uint32_t n = uint32_t(c.bytes);
            std::memcpy(p, &n, sizeof n);
            p += sizeof n;
        }
        if (c.bytes)
            std::memcpy(p, c.text, size_t(c.bytes));
        return p + c.bytes;
    default:
        *p++ = char(TagNull);
        return p;
    }
}

// The byte after the cell at p.
const char* skipCell(const char* p)
{
    // bytes of a cell by its tag, for the tags of a fixed size
    static constexpr unsigned char fixed[TagShortText] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1 + sizeof(double)};
    // A text of 300 bytes, for example, is passed over as 1 tag byte, 4 length bytes and 300 text
    // bytes, 305 in all.
    const unsigned char tag = static_cast<unsigned char>(*p);
    if (tag < TagShortText)
        return p + fixed[tag];
    if (tag == TagShortText)
        return p + 2 + static_cast<unsigned char>(p[1]);
    uint32_t n = 0;
    std::memcpy(&n, p + 1, sizeof n);
    return p + 1 + sizeof n + n;
}

// Reads the cell at p; returns the byte after it.
const char* readCell(const char* p, RowStore::Cell* out)
{
    const unsigned char tag = static_cast<unsigned char>(*p++);
    if (tag >= TagInt && tag < TagInt + 8) {
        const int n = tag - TagInt + 1;
        if (out) {
            unsigned long long u = 0;
            for (int k = 0; k < n; ++k)
                u |= static_cast<unsigned long long>(static_cast<unsigned char>(p[k])) << (8 * k);
            // -2 is stored as the single byte 0xFE; its top bit is set, so the upper 56 bits are
            // filled with ones. Eight bytes need no filling, and a shift by 64 would be undefined.
            if (n < 8 && (u >> (8 * n - 1)) & 1)
                u |= ~0ULL << (8 * n);   // sign extension
            out->storageClass = SQLITE_INTEGER;
            out->i = static_cast<long long>(u);
        }
        return p + n;
    }
    if (tag == TagFloat) {
        if (out) {
            out->storageClass = SQLITE_FLOAT;
            std::memcpy(&out->d, p, sizeof out->d);
        }
        return p + sizeof(double);
    }
    if (tag == TagShortText || tag == TagText) {
        uint32_t n = 0;
        if (tag == TagShortText) {
            n = static_cast<unsigned char>(*p++);
        } else {
            std::memcpy(&n, p, sizeof n);
            p += sizeof n;
        }
        if (out) {
            out->storageClass = SQLITE_TEXT;
            out->bytes = int(n);
            // The text is not copied and has no terminating zero: it points into the block, is
            // valid until the store is cleared, and must be read with its length.
            out->text = p;
        }
        return p + n;
    }
    // Only the storage class is set for a null, so the other fields of a reused Cell keep their
    // earlier values.
    if (out)
        out->storageClass = SQLITE_NULL;
    return p;
}

} // namespace

// Frees the blocks, so every Cell::text handed out before dangles afterwards.
void RowStore::clear()
{
    blocks_.clear();
    free_ = nullptr;
    left_ = 0;
    starts_.clear();
    offsetsRow_ = -1;
    blobs_ = false;
}

void RowStore::absorb(RowStore&& other)
{
    if (other.starts_.empty())
        return;
    columns_ = other.columns_;
    blobs_ = blobs_ || other.blobs_;
    // Only the owning pointers move, not the bytes, so the row starts copied below stay valid. The
    // unused tail of this store's own last block is given up.
    for (auto& block : other.blocks_)
        blocks_.push_back(std::move(block));
    // New rows go on in the other store's last block.
    free_ = other.free_;
    left_ = other.left_;
    starts_.insert(starts_.end(), other.starts_.begin(), other.starts_.end());
    other.clear();
}

// Does not claim the bytes: the caller must advance free_ and reduce left_ after writing. When the
// tail is too short it is left unused, and a row larger than BlockBytes gets a block of its own
// size.
char* RowStore::reserve(size_t bytes)
{
    if (bytes > left_) {
        const size_t size = std::max(bytes, BlockBytes);
        blocks_.push_back(std::unique_ptr<char[]>(new char[size]));
        free_ = blocks_.back().get();
        left_ = size;
    }
    return free_;
}

const char* RowStore::putRow()
{
    size_t bytes = 0;
    for (const Cell& c : scratch_)
        bytes += cellBytes(c);
    char* const start = reserve(bytes);
    char* p = start;
    for (const Cell& c : scratch_)
        p = writeCell(p, c);
    free_ = p;
    left_ -= bytes;
    return start;
}

void RowStore::append(sqlite3_stmt* stmt, int first, int count)
{
    columns_ = count;
    // Each cell goes straight into the block. A row never spans two blocks:
    // when a cell does not fit, the part written so far moves to a new one.
    char* start = reserve(size_t(count));
    char* p = start;
    char* end = free_ + left_;
    // Makes sure the next cell fits, and may change start, p and end, so no copy of them may be
    // kept across a call.
    const auto room = [&](size_t bytes) {
        if (size_t(end - p) >= bytes)
            return;
        const size_t done = size_t(p - start);
        // Gives the unfinished row back to the tail first. That tail is shorter than done + bytes,
        // so reserve() must open a new block and the copy cannot overlap. The extra 9 bytes per
        // column leave space for later numbers without another move.
        free_ = start;
        left_ = size_t(end - start);
        char* moved = reserve(done + bytes + size_t(count) * 9);
        std::memcpy(moved, start, done);
        start = moved;
        p = moved + done;
        end = free_ + left_;
    };
    for (int k = 0; k < count; ++k) {
        // One look-up of the cell, then its parts (the connection has one user).
        sqlite3_value* v = sqlite3_column_value(stmt, first + k);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: {
            // All nine bytes are needed even for a small number, since eight are copied whatever n
            // is. For 300, n is 2: p advances past 2C 01, and the next cell overwrites the six
            // zero bytes.
            room(9);
            const long long i = sqlite3_value_int64(v);
            const int n = intBytes(i);
            *p++ = char(TagInt + n - 1);
            const unsigned long long u = static_cast<unsigned long long>(i);
            std::memcpy(p, &u, 8);   // the low n bytes come first
            p += n;
            break;
        }
        case SQLITE_FLOAT: {
            room(9);
            const double d = sqlite3_value_double(v);
            *p++ = char(TagFloat);
            std::memcpy(p, &d, sizeof d);
            p += sizeof d;
            break;
        }
        case SQLITE_NULL:
            room(1);
            *p++ = char(TagNull);
            break;
        case SQLITE_BLOB:
            blobs_ = true;
            [[fallthrough]];
        default: {
            // The text is asked for before its length, because the call may convert the value and
            // the length must be that of the converted text.
            const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const int bytes = sqlite3_value_bytes(v);
            room(5 + size_t(bytes));
            if (bytes < 256) {
                *p++ = char(TagShortText);
                *p++ = char(bytes);
            } else {
                *p++ = char(TagText);
                const uint32_t n = uint32_t(bytes);
                std::memcpy(p, &n, sizeof n);
                p += sizeof n;
            }
            if (bytes)
                std::memcpy(p, text, size_t(bytes));
            p += bytes;
            break;
        }
        }
    }
    // Only now is the row claimed; until here free_ and left_ did not count its bytes.
    free_ = p;
    left_ = size_t(end - p);
    starts_.push_back(start);
}

// Writes the new cells as a fresh row and points starts_ at it. The old bytes stay in their block
// until clear(), so the new row may be longer than the old one.
void RowStore::replace(int64_t row, const std::vector<Variant>& cells)
{
    // The remembered cell places lead to the old bytes and would keep returning the former values.
    if (offsetsRow_ == row)
        offsetsRow_ = -1;
    // Holds the UTF-8 bytes that the scratch cells point to until putRow() has copied them. It has
    // its full size from the start, so the pointers stay good.
    std::vector<QByteArray> texts(cells.size());
    scratch_.assign(cells.size(), Cell{});
    for (size_t k = 0; k < cells.size(); ++k) {
        const Variant& v = cells[k];
        Cell& c = scratch_[k];
        switch (v.type()) {
        case Variant::Type::Empty:
        case Variant::Type::Null:
            c.storageClass = SQLITE_NULL;
            break;
        case Variant::Type::Boolean:
            c.storageClass = SQLITE_INTEGER;
            // True is stored as -1, not 1.
            c.i = v.toBool() ? -1 : 0;
            break;
        case Variant::Type::Byte:
        case Variant::Type::Integer:
        case Variant::Type::Long:
            c.storageClass = SQLITE_INTEGER;
            c.i = v.toLong();
            break;
        case Variant::Type::LongLong:
            c.storageClass = SQLITE_INTEGER;
            c.i = v.toLongLong();
            break;
        case Variant::Type::Single:
        case Variant::Type::Double:
        case Variant::Type::Date:
            c.storageClass = SQLITE_FLOAT;
            c.d = v.type() == Variant::Type::Date ? v.toDateValue() : v.toDouble();
            break;
        case Variant::Type::String:
            texts[k] = v.toString().toUtf8();
            c.storageClass = SQLITE_TEXT;
            c.text = texts[k].constData();
            c.bytes = int(texts[k].size());
            break;
        }
    }
    starts_[size_t(row)] = putRow();
}

void RowStore::append(const std::vector<Variant>& cells)
{
    columns_ = int(cells.size());
    // An empty place for the new row, which replace() fills at once; it needs an existing index.
    starts_.push_back(nullptr);
    replace(size() - 1, cells);
}

// Moves only the row pointers. With order {2, 0, 1}, the former row 2 becomes row 0.
void RowStore::reorder(const std::vector<uint32_t>& order)
{
    std::vector<const char*> sorted(order.size());
    for (size_t k = 0; k < order.size(); ++k)
        sorted[k] = starts_[order[k]];
    starts_.swap(sorted);
    // The same row number may now mean another row, so the remembered places no longer hold.
    offsetsRow_ = -1;
}

// The first access to a row walks all its cells and notes where each begins; further columns of
// that row are then read directly.
RowStore::Cell RowStore::cell(int64_t row, int column) const
{
    if (offsetsRow_ != row) {
        // Rows are mostly read one after the other, and after a sort they
        // lie anywhere in the blocks: the next rows are fetched ahead.
        constexpr int64_t Ahead = 6;
        // Keeps the look-ahead inside starts_; the last six rows are read without it. A prefetch
        // is only a hint, so an address past the end of a short row does no harm.
        if (row + Ahead < size()) {
            const char* next = starts_[size_t(row + Ahead)];
            __builtin_prefetch(next);
            __builtin_prefetch(next + 64);
            __builtin_prefetch(next + 128);
        }
        offsets_.resize(size_t(columns_));
        const char* p = starts_[size_t(row)];
        for (int k = 0; k < columns_; ++k) {
            offsets_[size_t(k)] = p;
            p = skipCell(p);
        }
        offsetsRow_ = row;
    }
    Cell c;
    readCell(offsets_[size_t(column)], &c);
    return c;
}

void RowStore::cells(int64_t row, Cell* out) const
{
    const char* p = starts_[size_t(row)];
    for (int k = 0; k < columns_; ++k)
        p = readCell(p, out + k);
}

} // namespace dao::detail
