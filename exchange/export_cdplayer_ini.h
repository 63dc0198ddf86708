#pragma once

#include "exchange/export_titles.h"

#include <QString>

#include <cstdint>

// The audio titles of an export written into the Windows CD Player's
// "cdplayer.ini": one section per disc id, named by the id in hexadecimal,
// with the artist, the title and the track names. A disc whose section is
// already in the file is left as it is.

struct CdPlayerIniExportResult : ExportOutcome {
    int32_t tried = 0;     // audio titles with a disc id
    int32_t skipped = 0;   // of those, the ones whose section was there
    int32_t failed = 0;    // of the others, the ones not written completely
};

// Writes the titles (with their tracks) into the file, replacing it once
// with the whole new text, so that the file is always either as it was or
// complete. Shows nothing.
CdPlayerIniExportResult ExportCdPlayerIni(ExportTitles& titles, const QString& file);
