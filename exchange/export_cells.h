#pragma once

#include "platform/dao/dao.h"

#include <QString>

#include <cstdint>

// Reading the columns of the titles being exported, row after row, from the
// cells as the engine stores them, so that a large export does not make a
// Variant and a text of its own for every cell. What comes out is what
// Value() with CLng and ExportText give.

// A number column, by its place in the rows of a RecordsetRows; may be read
// on several threads at once.
class WholePlace {
public:
    explicit WholePlace(const dao::Field& field);
    // CLng of the value, raising as CLng does.
    int32_t Long(const dao::ReadRow& row) const;
    // False when there is no value (HasExportValue); else CLng of it in out.
    bool Read(const dao::ReadRow& row, int32_t& out) const;

private:
    // The cell when CLng would give it as it stands, else null.
    const dao::StoredCell* plain(const dao::ReadRow& row) const;
    int column_;
    bool whole_;
};

// Appends a stored text of plain ASCII to a line as the TAB file has it:
// TAB, CR and LF become spaces, and with multiLine each CR LF pair becomes
// "<NEWLINE>" first; the empty-text marker appends nothing. False, with the
// line untouched, for a text with any other character.
bool AppendPlainAscii(QString& line, const char* text, int bytes, bool multiLine);
