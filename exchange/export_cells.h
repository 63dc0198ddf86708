#pragma once

#include "platform/dao/dao.h"

#include <QString>

#include <cstdint>

// Reading the columns of the titles being exported, row after row, from the
// cells as the engine stores them, so that a large export does not make a
// Variant and a text of its own for every cell. What comes out is what
// Value() with CLng and ExportText give.

// A number column.
class WholeColumn {
public:
    explicit WholeColumn(dao::Field field);
    // CLng of the value, raising as CLng does.
    int32_t Long() const;
    // False when there is no value (HasExportValue); else CLng of it in out.
    bool Read(int32_t& out) const;

private:
    bool stored(dao::StoredCell& cell) const;
    dao::Field field_;
    bool whole_;   // the column holds whole numbers
};

// Appends a stored text of plain ASCII to a line as the TAB file has it:
// TAB, CR and LF become spaces, and with multiLine each CR LF pair becomes
// "<NEWLINE>" first; the empty-text marker appends nothing. False, with the
// line untouched, for a text with any other character.
bool AppendPlainAscii(QString& line, const char* text, int bytes, bool multiLine);
