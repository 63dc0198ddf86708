#include "exchange/export_tracks.h"

#include "exchange/export_window.h"

#include <algorithm>

void ExportTracks::Load(dao::Database& db, std::vector<int32_t> ids)
{
    tracks_.clear();
    ranges_.clear();
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty())
        return;

    // One ordered pass over the span of ids; titles in it that the export
    // does not write are passed over.
    dao::RecordsetPtr rs =
        db.OpenRecordset(QStringLiteral("select idcd, TrackID, TrackName from Tracks where idcd >= ? and idcd <= ? "
                                        "order by idcd, TrackID"),
                         dao::Params{Variant(ids.front()), Variant(ids.back())}, dao::dbOpenForwardOnly,
                         dao::dbReadOnly);
    dao::Field idcdField = rs->Fields(0);
    dao::Field trackIdField = rs->Fields(1);
    dao::Field nameField = rs->Fields(2);
    auto wanted = ids.begin();
    while (!rs->Eof()) {
        const int32_t idcd = CLng(idcdField.Value());
        wanted = std::lower_bound(wanted, ids.end(), idcd);
        if (wanted != ids.end() && *wanted == idcd) {
            if (ranges_.empty() || ranges_.back().idcd != idcd)
                ranges_.push_back({idcd, uint32_t(tracks_.size()), uint32_t(tracks_.size())});
            tracks_.push_back({CLng(trackIdField.Value()), nameField.Value()});
            ranges_.back().end = uint32_t(tracks_.size());
        }
        rs->MoveNext();
    }
    rs->Close();
}

std::span<const ExportTrack> ExportTracks::Of(int32_t idcd) const
{
    const auto it = std::lower_bound(ranges_.begin(), ranges_.end(), idcd,
                                     [](const Range& r, int32_t id) { return r.idcd < id; });
    if (it == ranges_.end() || it->idcd != idcd)
        return {};
    return std::span<const ExportTrack>(tracks_.data() + it->begin, it->end - it->begin);
}

QStringList ExportTracks::NamesOf(int32_t idcd) const
{
    QStringList names;
    for (const ExportTrack& t : Of(idcd))
        names << ExportText(t.name);
    return names;
}
