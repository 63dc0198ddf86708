#pragma once

#include "exchange/export_cells.h"
#include "platform/dao/dao.h"

#include <cstdint>

class ExportTextFile;
class ExportTracks;

// Where the TAB file's columns are among the fields of the set being
// exported, looked up once by name.
struct TabColumns {
    explicit TabColumns(dao::Recordset& rs);

    WholePlace platformId, numTracks, idcd;
    int texts[7];   // nmplatform .. label, as the line begins
    WholePlace rating;
    int listing;
    WholePlace titleId;
    int memo;
    WholePlace nrcds;
};

// Appends the TAB file's line of one title, without its CR LF.
void AppendTabLine(QString& line, const dao::ReadRow& row, const TabColumns& columns, const ExportTracks& tracks);

// Writes the lines of every row in turn. A large set is turned into text on
// several threads at once, the file written in the rows' order; the first
// error of a row is raised once all of them have stopped. Gives the number
// of lines that held characters the file's code page lacks.
int32_t WriteTabLines(const dao::RecordsetRows& rows, const TabColumns& columns, const ExportTracks& tracks,
                   ExportTextFile& out);
