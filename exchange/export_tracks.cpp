/*
 * Loads the tracks of many titles with one ordered query and then answers per title by binary
 * search. Names stored as text lie end to end in one buffer, tracks in one list, and a range per
 * title marks its part of that list. Pointers into the buffers are set only after the last row,
 * because growing a vector can move its contents. Load must run before Of or NamesOf can find
 * anything, and a new Load ends the use of spans handed out earlier.
 */
#include "exchange/export_tracks.h"

#include "exchange/export_values.h"

#include <algorithm>
#include <cstdint>

namespace {

const Variant kNull = Variant::Null();

} // namespace

Variant ExportTrack::name() const
{
    return value ? *value : Variant(QString::fromUtf8(utf8, bytes));
}

void ExportTracks::Load(dao::Database& db, std::vector<int32_t> ids)
{
    tracks_.clear();
    ranges_.clear();
    text_.clear();
    others_.clear();
    // Sorted and unique ids give the span's ends and allow the binary search below: 9, 3, 9
    // becomes 3, 9.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty())
        return;

    // One ordered pass over the span of ids; titles in it that the export
    // does not write are passed over. While reading, each name's place: in
    // text_ for a text, else in others_ (either may still grow); pointers
    // are taken at the end.
    std::vector<uint32_t> place;
    auto wanted = ids.begin();
    // Takes an integer cell that fits 32 bits as it stands; other cells go through CLng.
    auto whole = [](const dao::ReadRow& row, int column) {
        const dao::StoredCell& c = row.Cell(column);
        return c.kind == dao::StoredCell::Whole && c.whole >= INT32_MIN && c.whole <= INT32_MAX
                   ? int32_t(c.whole)
                   : CLng(row.Value(column));
    };
    db.ReadRows(QStringLiteral("select idcd, TrackID, TrackName from Tracks where idcd >= ? and idcd <= ? "
                               "order by idcd, TrackID"),
                dao::Params{Variant(ids.front()), Variant(ids.back())}, [&](const dao::ReadRow& row) {
                    const int32_t idcd = whole(row, 0);
                    // Rows come in ascending idcd, so the search goes on from the last position.
                    // With ids 3 and 9, a row of title 5 finds 9, differs and is passed over.
                    wanted = std::lower_bound(wanted, ids.end(), idcd);
                    if (wanted == ids.end() || *wanted != idcd)
                        return;
                    if (ranges_.empty() || ranges_.back().idcd != idcd)
                        ranges_.push_back({idcd, uint32_t(tracks_.size()), uint32_t(tracks_.size())});
                    ExportTrack t;
                    t.trackId = whole(row, 1);
                    const dao::StoredCell& name = row.Cell(2);
                    if (name.kind == dao::StoredCell::Text) {
                        place.push_back(uint32_t(text_.size()));
                        t.bytes = name.bytes;
                        text_.insert(text_.end(), name.text, name.text + name.bytes);
                    } else {
                        place.push_back(uint32_t(others_.size()));
                        others_.push_back(row.Value(2));
                        t.value = &kNull;   // stands for "in others_" until the end
                    }
                    tracks_.push_back(t);
                    // The end is exclusive: two tracks for title 3 give 0 to 2, and title 9 starts
                    // at 2.
                    ranges_.back().end = uint32_t(tracks_.size());
                });
    for (size_t i = 0; i < tracks_.size(); ++i) {
        ExportTrack& t = tracks_[i];
        // An empty text keeps its default "" pointer, as text_ may hold no bytes at all.
        if (t.value)
            t.value = &others_[place[i]];
        else if (t.bytes > 0)
            t.utf8 = text_.data() + place[i];
    }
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
        names << ExportText(t.name());
    return names;
}
