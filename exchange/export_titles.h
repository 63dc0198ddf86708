#pragma once

#include "exchange/export_tracks.h"
#include "platform/dao/dao.h"
#include "platform/runtime/variant.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>

// The titles an export writes: the joined title rows chosen in the export
// window (standing on the first row), how many they are, and the catalogue
// their tracks come from. A unit may leave the rows on any row.
class ExportTitles {
public:
    ExportTitles(dao::Database& catalog, dao::Recordset& rows, int32_t count)
        : catalog_(catalog), rows_(rows), count_(count)
    {
    }

    int32_t Count() const { return count_; }
    dao::Recordset& Rows() { return rows_; }
    dao::Database& Catalog() { return catalog_; }

    // A column of the current row, its place looked up once.
    Variant Field(const QString& name);
    // Whether the current row is an audio title whose tracks a unit needs:
    // every one, or with onlyCounted only those whose NumTracks is above 0.
    bool WantsTracks(bool onlyCounted);
    // The tracks of those titles, read in one pass; the rows are left on
    // their first row.
    ExportTracks LoadTracks(bool onlyCounted);

private:
    dao::Database& catalog_;
    dao::Recordset& rows_;
    int32_t count_;
    QHash<QString, dao::Field> fields_;
};

// The fields ticked on the export window's "Fields" tab, by index.
using ExportFields = std::array<bool, 10>;

// What every export unit gives back besides its own counts.
struct ExportOutcome {
    // Titles written with "?" for characters their destination cannot hold.
    int32_t replacedTitles = 0;
};

// What a unit that writes one file gives back.
struct ExportFileResult : ExportOutcome {
    // The runtime error that stopped the file, 0 when it was written whole;
    // a file that was stopped is not there (an existing one is as it was).
    int error = 0;
    bool Written() const { return error == 0; }
};
