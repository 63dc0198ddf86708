/*
 * Reads numbers and plain text straight from stored cells, with a slower way for whatever does not
 * fit. WholePlace checks the column's type once and each cell's kind and range on reading, and
 * otherwise goes through row.Value and CLng. AppendPlainAscii returns false before touching the
 * line, so that its caller can convert the text another way.
 */
#include "exchange/export_cells.h"

#include "exchange/export_values.h"
#include "exchange/tab_line.h"

#include <limits>

WholePlace::WholePlace(const dao::Field& field)
    : column_(field.Index()),
      whole_(field.Type() == dao::dbByte || field.Type() == dao::dbInteger || field.Type() == dao::dbLong)
{
}

const dao::StoredCell* WholePlace::plain(const dao::ReadRow& row) const
{
    const dao::StoredCell& cell = row.Cell(column_);
    // Null counts as plain too, so callers must look at the kind before using whole. A whole of
    // 3000000000 does not fit 32 bits and is left to CLng instead of being cut by the cast.
    const bool plain = cell.kind == dao::StoredCell::Null ||
                       (cell.kind == dao::StoredCell::Whole && cell.whole >= std::numeric_limits<int32_t>::min() &&
                        cell.whole <= std::numeric_limits<int32_t>::max());
    return whole_ && plain ? &cell : nullptr;
}

int32_t WholePlace::Long(const dao::ReadRow& row) const
{
    const dao::StoredCell* cell = plain(row);
    if (cell && cell->kind == dao::StoredCell::Whole)
        return int32_t(cell->whole);
    // A Null cell also ends up here, so that CLng deals with it as with any Null.
    return CLng(row.Value(column_));
}

bool WholePlace::Read(const dao::ReadRow& row, int32_t& out) const
{
    if (const dao::StoredCell* cell = plain(row)) {
        if (cell->kind == dao::StoredCell::Null)
            return false;
        out = int32_t(cell->whole);
        return true;
    }
    const Variant value = row.Value(column_);
    if (!HasExportValue(value))
        return false;
    out = CLng(value);
    return true;
}

bool AppendPlainAscii(QString& line, const char* text, int bytes, bool multiLine)
{
    // One pass over the bytes without early exits, so that it runs wide.
    unsigned char high = 0;
    bool control = false;
    for (int i = 0; i < bytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        high |= c;
        control |= c < 0x20;
    }
    // The bits of all bytes were gathered in high, so a single byte of 0x80 or more shows here.
    if (high & 0x80)
        return false;
    if (!control) {
        line.append(QLatin1String(text, bytes));
        return true;
    }
    // A lone zero byte is the stored mark of an empty text, not a character to write.
    if (bytes == 1 && text[0] == '\0')
        return true;
    qsizetype pairs = 0;
    if (multiLine) {
        for (int i = 0; i + 1 < bytes; ++i) {
            if (text[i] == '\r' && text[i + 1] == '\n') {
                ++pairs;
                ++i;
            }
        }
    }
    const QString& marker = tabline::kNewLineMarker;
    const qsizetype from = line.size();
    // Sized once: each pair drops two characters and gains the marker. "a", CR, LF, "b" is 4 bytes
    // with one pair, so with the 9 characters of "<NEWLINE>" it takes 4 + 7 = 11. The loop below
    // must recognise exactly the pairs counted above, or it would write past the end or leave a
    // gap.
    line.resize(from + bytes + pairs * (marker.size() - 2));
    QChar* out = line.data() + from;
    for (int i = 0; i < bytes; ++i) {
        const char c = text[i];
        if (multiLine && c == '\r' && i + 1 < bytes && text[i + 1] == '\n') {
            out = std::copy(marker.cbegin(), marker.cend(), out);
            ++i;
        } else if (c == '\t' || c == '\r' || c == '\n') {
            *out++ = QLatin1Char(' ');
        } else {
            *out++ = QLatin1Char(c);
        }
    }
    return true;
}
