#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The Windows CD Player's "cdplayer.ini" read into the open catalogue: each
// disc section becomes an audio title with its artist as a vendor of the
// audio platform and its track names as track rows.

struct CdPlayerIniImportOptions {
    int32_t type = 0;         // the type and specific kind every disc is given
    int32_t specific = 0;
    bool overwrite = false;   // a disc already catalogued rewrites its title
    // The catalogue's column lengths in characters: a longer value is cut
    // to them and its disc kept.
    int titleLength = 255;
    int artistLength = 255;
    int trackNameLength = 255;
};

struct CdPlayerIniImportResult {
    bool readable = false;      // false: the file could not be read and nothing was tried
    int32_t tried = 0;          // disc sections found
    int32_t failed = 0;         // discs neither added nor overwritten
    QStringList failedTitles;   // the "title" value of each of them
    int32_t cutValues = 0;      // values of the discs stored that were cut to their column
};

// Reads the file once and adds its discs; shows nothing.
CdPlayerIniImportResult ImportCdPlayerIni(const QString& file, const CdPlayerIniImportOptions& options);
