/*
 * Reads the chosen title rows for the export units, either column by column on the current row or
 * in one pass that collects the ids whose tracks are needed. Field and WantsTracks follow the
 * recordset's position, so callers move the rows; LoadTracks starts from the first row itself.
 */
#include "exchange/export_titles.h"

#include "core/shared_state.h"
#include "exchange/export_cells.h"
#include "exchange/export_values.h"

#include <optional>
#include <vector>

Variant ExportTitles::Field(const QString& name)
{
    auto it = fields_.constFind(name);
    // A kept dao::Field gives the value of the row the recordset stands on at the time, so one
    // lookup serves all rows.
    if (it == fields_.cend())
        it = fields_.insert(name, rows_.Fields(name));
    return it->Value();
}

bool ExportTitles::WantsTracks(bool onlyCounted)
{
    if (CLng(Field(QStringLiteral("platform.idplatform"))) != AudioPlatformId)
        return false;
    const Variant numTracks = Field(QStringLiteral("NumTracks"));
    return !onlyCounted || (HasExportValue(numTracks) && CLng(numTracks) > 0);
}

ExportTracks ExportTitles::LoadTracks(bool onlyCounted)
{
    std::vector<int32_t> ids;
    rows_.MoveFirst();
    // The columns are looked up when first needed, as WantsTracks does, and
    // then read by place on every row.
    std::optional<WholePlace> platformId, numTracksField, idcd;
    auto column = [this](std::optional<WholePlace>& c, const QString& name) -> const WholePlace& {
        if (!c)
            c.emplace(rows_.Fields(name));
        return *c;
    };
    const dao::RecordsetRows rows = rows_.Rows();
    rows.Read(0, rows.Count(), [&](const dao::ReadRow& row) {
        if (column(platformId, QStringLiteral("platform.idplatform")).Long(row) == AudioPlatformId) {
            const WholePlace& numTracks = column(numTracksField, QStringLiteral("NumTracks"));
            int32_t n = 0;
            // With onlyCounted, a NumTracks of 0 or one that Read gives no number for is left out.
            if (!onlyCounted || (numTracks.Read(row, n) && n > 0))
                ids.push_back(column(idcd, QStringLiteral("idcd")).Long(row));
        }
    });
    ExportTracks tracks;
    tracks.Load(catalog_, std::move(ids));
    return tracks;
}
