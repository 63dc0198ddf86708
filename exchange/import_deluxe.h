#pragma once

#include "exchange/import_outcome.h"
#include "platform/dao/dao.h"

#include <QString>

#include <cstdint>

// The Deluxe CD Player's database read into the catalogue: every disc with
// track rows becomes an audio title of its artist, with the player's own
// track numbers.
namespace importing {

using DeluxeImportOptions = PlayerImportOptions;

struct DeluxeImportOutcome : ImportOutcome {
    // The player's database or its discs could not be opened: nothing was read.
    bool opened = true;
};

DeluxeImportOutcome ImportDeluxeDatabase(const QString& playerDatabase, dao::Database& catalogue,
                                         const DeluxeImportOptions& options);

} // namespace importing
