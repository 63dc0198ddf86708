#include "platform/dao/row_order.h"

#include "platform/dao/text_rules.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <string_view>

namespace dao::detail {

namespace {

bool sameName(const char* a, const QString& b)
{
    return a && b.compare(QString::fromUtf8(a), Qt::CaseInsensitive) == 0;
}

std::optional<TextOrder> textOrderOf(const char* collation)
{
    if (!collation)
        return std::nullopt;
    if (sqlite3_stricmp(collation, "BINARY") == 0)
        return TextOrder::Binary;
    if (sqlite3_stricmp(collation, "NOCASE") == 0)
        return TextOrder::NoCase;
    if (sqlite3_stricmp(collation, TextCollation) == 0)
        return TextOrder::General;
    return std::nullopt;
}

bool hasColumn(sqlite3* db, const char* database, const QString& table, const QString& column)
{
    return sqlite3_table_column_metadata(db, database, table.toUtf8().constData(), column.toUtf8().constData(),
                                         nullptr, nullptr, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

// One distinct value of a key column, as the sort compares it. A text's
// bytes lie in the sort's own arena, close together, and its first bytes as
// the order folds them in `prefix`, so that most comparisons need neither.
struct KeyCell {
    union {
        long long i;
        double d;
        size_t at;   // of a text, in the arena
    };
    uint64_t prefix;           // big-endian, zero-padded
    int bytes;
    unsigned char prefixBytes; // of the text, held folded in prefix
    unsigned char kind;        // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_NULL
};

unsigned char lowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// The first bytes of a text as its order compares them byte by byte: raw
// for BINARY, ASCII letters folded for NOCASE up to a Nul (where SQLite
// stops comparing), and for the engine's order only the leading run of
// ASCII, folded (past it the order is Unicode's).
void setPrefix(KeyCell& cell, const char* text, int bytes, TextOrder order)
{
    uint64_t prefix = 0;
    int held = 0;
    for (; held < 8 && held < bytes; ++held) {
        unsigned char c = static_cast<unsigned char>(text[held]);
        if (order != TextOrder::Binary) {
            if ((order == TextOrder::General && c >= 0x80) || (order == TextOrder::NoCase && c == 0))
                break;
            c = lowerAscii(c);
        }
        prefix |= uint64_t(c) << (8 * (7 - held));
    }
    cell.prefix = prefix;
    cell.prefixBytes = static_cast<unsigned char>(held);
}

// Null before numbers before texts, as SQLite orders storage classes.
int classRank(unsigned char kind)
{
    switch (kind) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1;
    default: return 2;
    }
}

int sign(long long v) { return (v > 0) - (v < 0); }

int compareNumbers(const KeyCell& a, const KeyCell& b)
{
    if (a.kind == SQLITE_INTEGER && b.kind == SQLITE_INTEGER)
        return (a.i > b.i) - (a.i < b.i);
    // long double holds every 64-bit whole number exactly
    const long double x = a.kind == SQLITE_INTEGER ? static_cast<long double>(a.i) : a.d;
    const long double y = b.kind == SQLITE_INTEGER ? static_cast<long double>(b.i) : b.d;
    return (x > y) - (x < y);
}

// SQLite's NOCASE, by SQLite's own comparison (ASCII letters folded, the
// texts compared up to a Nul), then the longer text last.
int compareNoCase(const char* a, int aBytes, const char* b, int bBytes)
{
    const int r = sqlite3_strnicmp(a, b, std::min(aBytes, bBytes));
    return r != 0 ? sign(r) : sign(aBytes - bBytes);
}

int compareBinary(const char* a, int aBytes, const char* b, int bBytes)
{
    const int n = std::min(aBytes, bBytes);
    const int r = n > 0 ? std::memcmp(a, b, size_t(n)) : 0;
    return r != 0 ? sign(r) : sign(aBytes - bBytes);
}

int compareTexts(const KeyCell& a, const KeyCell& b, TextOrder order, const char* arena)
{
    if (a.prefix != b.prefix) {
        // the first byte that differs, when both prefixes hold it, decides
        const int k = std::countl_zero(a.prefix ^ b.prefix) / 8;
        if (k < a.prefixBytes && k < b.prefixBytes)
            return a.prefix < b.prefix ? -1 : 1;
    } else if (a.prefixBytes == a.bytes && b.prefixBytes == b.bytes && a.bytes == b.bytes) {
        return 0;   // both texts whole in equal prefixes
    }
    const char* x = arena + a.at;
    const char* y = arena + b.at;
    switch (order) {
    case TextOrder::Binary: return compareBinary(x, a.bytes, y, b.bytes);
    case TextOrder::NoCase: return compareNoCase(x, a.bytes, y, b.bytes);
    case TextOrder::General: break;
    }
    return CompareText(x, a.bytes, y, b.bytes);
}

int compareCells(const KeyCell& a, const KeyCell& b, TextOrder order, const char* arena)
{
    const int ra = classRank(a.kind), rb = classRank(b.kind);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 0)
        return 0;
    if (ra == 1)
        return compareNumbers(a, b);
    return compareTexts(a, b, order, arena);
}

using RowIndex = uint32_t;

// The distinct values of one key column, each with its rank in the
// column's order: equal values under the collation share a rank.
class ColumnRanks {
public:
    explicit ColumnRanks(TextOrder order) : order_(order) {}

    // The value's number among the distinct ones, taken in the order met.
    uint32_t add(const RowStore::Cell& c)
    {
        if (slots_.size() < 2 * (values_.size() + 1))
            grow();
        const size_t mask = slots_.size() - 1;
        for (size_t s = hashOf(c) & mask;; s = (s + 1) & mask) {
            const uint32_t held = slots_[s];
            if (held == 0) {
                slots_[s] = uint32_t(values_.size() + 1);
                values_.push_back(keep(c));
                return uint32_t(values_.size() - 1);
            }
            if (same(values_[held - 1], c))
                return held - 1;
        }
    }

    // Ranks of the distinct values, by their number; descending ranks run
    // the other way.
    std::vector<uint32_t> ranks(bool descending)
    {
        std::vector<uint32_t> byOrder(values_.size());
        std::iota(byOrder.begin(), byOrder.end(), 0u);
        const char* texts = arena_.data();
        std::sort(byOrder.begin(), byOrder.end(), [&](uint32_t x, uint32_t y) {
            return compareCells(values_[x], values_[y], order_, texts) < 0;
        });
        std::vector<uint32_t> rank(values_.size());
        uint32_t r = 0;
        for (size_t k = 0; k < byOrder.size(); ++k) {
            if (k > 0 && compareCells(values_[byOrder[k - 1]], values_[byOrder[k]], order_, texts) != 0)
                ++r;
            rank[byOrder[k]] = r;
        }
        if (descending)
            for (uint32_t& v : rank)
                v = r - v;
        return rank;
    }

private:
    static uint64_t hashOf(const RowStore::Cell& c)
    {
        switch (c.storageClass) {
        case SQLITE_INTEGER: return std::hash<long long>()(c.i) * 0x9E3779B97F4A7C15ull;
        case SQLITE_FLOAT: return std::hash<double>()(c.d) * 0x9E3779B97F4A7C15ull + 1;
        case SQLITE_TEXT: return std::hash<std::string_view>()(std::string_view(c.text, size_t(c.bytes)));
        default: return 0;
        }
    }

    bool same(const KeyCell& v, const RowStore::Cell& c) const
    {
        if (v.kind != c.storageClass)
            return false;
        switch (c.storageClass) {
        case SQLITE_INTEGER: return v.i == c.i;
        case SQLITE_FLOAT: return std::memcmp(&v.d, &c.d, sizeof c.d) == 0;
        case SQLITE_TEXT: return v.bytes == c.bytes && std::memcmp(arena_.data() + v.at, c.text, size_t(c.bytes)) == 0;
        default: return true;
        }
    }

    KeyCell keep(const RowStore::Cell& c)
    {
        KeyCell v{};
        v.kind = static_cast<unsigned char>(c.storageClass);
        v.bytes = c.bytes;
        if (c.storageClass == SQLITE_INTEGER) {
            v.i = c.i;
        } else if (c.storageClass == SQLITE_FLOAT) {
            v.d = c.d;
        } else if (c.storageClass == SQLITE_TEXT) {
            v.at = arena_.size();
            arena_.insert(arena_.end(), c.text, c.text + c.bytes);
            setPrefix(v, c.text, c.bytes, order_);
        }
        return v;
    }

    void grow()
    {
        std::vector<uint32_t> bigger(std::max<size_t>(64, slots_.size() * 2));
        const size_t mask = bigger.size() - 1;
        for (uint32_t held : slots_) {
            if (held == 0)
                continue;
            const KeyCell& v = values_[held - 1];
            RowStore::Cell c;
            c.storageClass = v.kind;
            c.bytes = v.bytes;
            if (v.kind == SQLITE_INTEGER)
                c.i = v.i;
            else if (v.kind == SQLITE_FLOAT)
                c.d = v.d;
            else if (v.kind == SQLITE_TEXT)
                c.text = arena_.data() + v.at;
            size_t s = hashOf(c) & mask;
            while (bigger[s] != 0)
                s = (s + 1) & mask;
            bigger[s] = held;
        }
        slots_.swap(bigger);
    }

    TextOrder order_;
    std::vector<KeyCell> values_;
    std::vector<char> arena_;
    std::vector<uint32_t> slots_;   // value number + 1, 0 for a free slot
};

} // namespace

std::optional<std::vector<PlanStep>> QueryPlan(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = QByteArrayLiteral("EXPLAIN QUERY PLAN ") + sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    std::vector<PlanStep> steps;
    std::vector<std::pair<int, int>> depths;   // step id and its depth
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const int id = sqlite3_column_int(stmt, 0);
        const int parent = sqlite3_column_int(stmt, 1);
        int depth = 0;
        for (const auto& [known, d] : depths)
            if (known == parent)
                depth = d + 1;
        depths.emplace_back(id, depth);
        const char* detail = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
        steps.push_back({depth, QByteArray(detail ? detail : "")});
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return steps;
}

bool SortsWholeResult(sqlite3* db, const QString& sql)
{
    const std::optional<std::vector<PlanStep>> plan = QueryPlan(db, sql);
    if (!plan)
        return false;
    for (const PlanStep& step : *plan)
        if (step.depth == 0 && step.detail == "USE TEMP B-TREE FOR ORDER BY")
            return true;
    return false;
}

std::optional<std::vector<SortKey>> ResolveOrder(sqlite3* db, sqlite3_stmt* stmt, int firstColumn,
                                                 const OrderedSelect& order)
{
    std::vector<SortKey> keys;
    const int count = sqlite3_column_count(stmt);
    for (const OrderTerm& term : order.terms) {
        int match = -1;
        int matches = 0;
        for (int i = firstColumn; i < count; ++i) {
            const bool named = term.table.isEmpty()
                                   ? sameName(sqlite3_column_name(stmt, i), term.column)
                                   : sameName(sqlite3_column_table_name(stmt, i), term.table)
                                         && sameName(sqlite3_column_origin_name(stmt, i), term.column);
            if (named) {
                match = i;
                ++matches;
            }
        }
        if (matches != 1)
            return std::nullopt;
        const char* database = sqlite3_column_database_name(stmt, match);
        const char* table = sqlite3_column_table_name(stmt, match);
        const char* column = sqlite3_column_origin_name(stmt, match);
        if (!database || !table || !column)
            return std::nullopt;   // an expression: its collation is SQLite's to work out
        if (term.table.isEmpty()) {
            // A name alone is a result column's name or a column of exactly
            // one of the tables; a name two tables have is SQLite's error.
            if (sameName(column, term.column)) {
                int tables = 0;
                for (const QString& t : order.tables)
                    tables += hasColumn(db, database, t, term.column) ? 1 : 0;
                if (tables != 1)
                    return std::nullopt;
            }
        } else {
            bool listed = false;
            for (const QString& t : order.tables)
                listed = listed || t.compare(term.table, Qt::CaseInsensitive) == 0;
            if (!listed)
                return std::nullopt;
        }
        const char* collation = nullptr;
        if (sqlite3_table_column_metadata(db, database, table, column, nullptr, &collation, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return std::nullopt;
        const std::optional<TextOrder> text = textOrderOf(collation);
        if (!text)
            return std::nullopt;
        keys.push_back(SortKey{match - firstColumn, term.descending, *text});
    }
    return keys;
}

std::optional<std::vector<SortKey>> IndexOrder(sqlite3* db, sqlite3_stmt* stmt, int firstColumn, const QString& table,
                                               const QString& index, const std::vector<QString>& tables)
{
    sqlite3_stmt* info = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA index_xinfo(%1)").arg(QuoteName(index)).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &info, nullptr) != SQLITE_OK) {
        sqlite3_finalize(info);
        return std::nullopt;
    }
    std::vector<SortKey> keys;
    bool known = true;
    int rc;
    while (known && (rc = sqlite3_step(info)) == SQLITE_ROW) {
        if (sqlite3_column_int(info, 5) == 0)
            continue;   // the rowid and other columns after the key
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(info, 2));
        const std::optional<TextOrder> text =
            textOrderOf(reinterpret_cast<const char*>(sqlite3_column_text(info, 4)));
        if (sqlite3_column_int(info, 1) < 0 || !name || !text) {
            known = false;
            break;
        }
        OrderedSelect column;
        column.tables = tables;
        column.terms.push_back(OrderTerm{table, QString::fromUtf8(name), sqlite3_column_int(info, 3) != 0});
        const std::optional<std::vector<SortKey>> key = ResolveOrder(db, stmt, firstColumn, column);
        if (!key) {
            known = false;
            break;
        }
        keys.push_back(SortKey{key->front().column, key->front().descending, *text});
    }
    sqlite3_finalize(info);
    if (!known || keys.empty())
        return std::nullopt;
    return keys;
}

bool SortRows(RowStore& rows, const std::vector<SortKey>& keys)
{
    const int64_t n = rows.size();
    if (rows.hasBlobs() || n > int64_t(std::numeric_limits<RowIndex>::max()))
        return false;
    if (n < 2 || keys.empty())
        return true;
    // Each row's cells become the ranks of their values in their column, so
    // that rows compare as numbers; a value that many rows share is compared
    // only once, as a distinct value.
    const size_t width = keys.size();
    std::vector<ColumnRanks> columns;
    for (const SortKey& key : keys)
        columns.emplace_back(key.text);
    std::vector<uint32_t> cells(size_t(n) * width);
    for (int64_t r = 0; r < n; ++r)
        for (size_t k = 0; k < width; ++k)
            cells[size_t(r) * width + k] = columns[k].add(rows.cell(r, keys[k].column));
    // The bits each key's ranks need: a column of one value needs none.
    std::vector<int> bits(width, 0);
    int allBits = 0;
    for (size_t k = 0; k < width; ++k) {
        const std::vector<uint32_t> rank = columns[k].ranks(keys[k].descending);
        uint32_t most = 0;
        for (size_t r = 0; r < size_t(n); ++r) {
            cells[r * width + k] = rank[cells[r * width + k]];
            most = std::max(most, cells[r * width + k]);
        }
        bits[k] = most ? 32 - std::countl_zero(most) : 0;
        allBits += bits[k];
    }
    std::vector<RowIndex> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), RowIndex(0));
    if (allBits <= 64) {
        // All ranks in one number, the row after them: equal keys keep the
        // order they were read in.
        struct Entry {
            uint64_t key;
            RowIndex row;
        };
        std::vector<Entry> entries(static_cast<size_t>(n));
        for (size_t r = 0; r < size_t(n); ++r) {
            uint64_t key = 0;
            for (size_t k = 0; k < width; ++k)
                if (bits[k])
                    key = (key << bits[k]) | cells[r * width + k];
            entries[r] = Entry{key, RowIndex(r)};
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.key != b.key ? a.key < b.key : a.row < b.row;
        });
        for (size_t r = 0; r < size_t(n); ++r)
            order[r] = entries[r].row;
    } else {
        std::sort(order.begin(), order.end(), [&](RowIndex x, RowIndex y) {
            const uint32_t* a = &cells[size_t(x) * width];
            const uint32_t* b = &cells[size_t(y) * width];
            for (size_t k = 0; k < width; ++k)
                if (a[k] != b[k])
                    return a[k] < b[k];
            return x < y;
        });
    }
    rows.reorder(order);
    return true;
}

} // namespace dao::detail
