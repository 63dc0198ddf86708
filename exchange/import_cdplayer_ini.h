#pragma once

#include "exchange/import_outcome.h"
#include "platform/dao/dao.h"

#include <QString>

#include <cstdint>

// The Windows CD Player's "cdplayer.ini" read into the catalogue: each disc
// section becomes an audio title with its artist as a vendor of the audio
// platform and its track names as track rows, numbered from 0.
namespace importing {

using CdPlayerIniImportOptions = PlayerImportOptions;

struct CdPlayerIniImportOutcome : ImportOutcome {
    // The file could not be read: nothing was tried.
    bool readable = true;
};

// Reads the file once and adds its discs; shows nothing.
CdPlayerIniImportOutcome ImportCdPlayerIni(const QString& file, dao::Database& catalogue,
                                           const CdPlayerIniImportOptions& options);

} // namespace importing
