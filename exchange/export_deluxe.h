#pragma once

#include "exchange/export_titles.h"

#include <QString>

#include <cstdint>

// What the export to the Deluxe CD Player's database gives back.
struct DeluxeExportResult : ExportOutcome {
    enum class Stop {
        None,
        NotOpened,  // the database or its tracks could not be opened: nothing counted
        Failed,     // an error stopped the export part-way: what was written stays
    };
    Stop stop = Stop::None;
    int32_t tried = 0;    // audio titles with a disc id
    int32_t skipped = 0;  // those whose disc the database already held
    int32_t failed = 0;   // discs the database refused (each left out whole)
    bool trackExisted = false;  // a track row of a new disc was there already and kept
};

// Writes the audio titles with a disc id, from the current row on, into the
// player's database at path, one disc at a time. Its texts are Unicode, so
// nothing is replaced.
DeluxeExportResult ExportDeluxeDatabase(ExportTitles& titles, const QString& path);
