#include "exchange/import_deluxe.h"

#include "core/shared_state.h"
#include "exchange/disc_titles.h"
#include "platform/runtime/strings.h"

#include <cstdint>
#include <vector>

namespace importing {

namespace {

// One disc of the player with its track rows, in the order read.
struct PlayerDisc {
    int32_t id = 0;
    Variant title;
    QString artist;   // an absent artist is the empty name
    std::vector<std::pair<Variant, Variant>> tracks;   // TrackID, TrackName
};

// A text value cut to its column; other values (Null) as they are.
Variant CutText(const Variant& value, int size, int32_t& cut)
{
    if (value.isNull() || value.isEmpty())
        return value;
    return Variant(CutToColumn(value.toString(), size, cut));
}

} // namespace

DeluxeImportOutcome ImportDeluxeDatabase(const QString& playerDatabase, dao::Database& catalogue,
                                         const DeluxeImportOptions& options)
{
    DeluxeImportOutcome outcome;
    dao::DatabasePtr player;
    dao::RecordsetPtr rows;
    try {
        player = dao::DBEngine().OpenDatabase(playerDatabase);
        rows = player->OpenRecordset(
            QStringLiteral("select * from Titles, Tracks where Titles.TitleID = Tracks.TitleID order by Artist, "
                           "Titles.TitleID, TrackID"),
            dao::dbOpenDynaset);
    } catch (const std::exception&) {
        if (player)
            ResumeNext([&] { player->Close(); });
        outcome.opened = false;
        return outcome;
    }

    // The discs, each of the rows that follow one another with its id.
    std::vector<PlayerDisc> discs;
    const auto field = [&](const char* name) { return rows->Fields(QString::fromLatin1(name)).Value(); };
    for (;;) {
        bool atEnd = true;
        ResumeNext([&] { atEnd = rows->Eof(); });
        if (atEnd)
            break;
        // A row whose disc id or values cannot be read belongs to no disc and is passed over.
        ResumeNext([&] {
            const int32_t id = CLng(field("Titles.TitleID"));
            if (discs.empty() || discs.back().id != id) {
                PlayerDisc disc;
                disc.id = id;
                disc.title = field("Title");
                const Variant artist = field("Artist");
                disc.artist = artist.isNull() ? QString() : artist.toString();
                discs.push_back(disc);
            }
            discs.back().tracks.emplace_back(field("TrackID"), field("TrackName"));
        });
        if (ResumeNext([&] { rows->MoveNext(); }) != 0)
            break;
    }
    ResumeNext([&] { rows->Close(); });
    ResumeNext([&] { player->Close(); });

    bool haveArtist = false;
    QString previousArtist;
    int32_t idVendor = 0;
    bool artistCut = false;   // the current artist's name was cut

    for (const PlayerDisc& disc : discs) {
        ++outcome.tried;
        int32_t discCut = 0;
        // The disc's title row and tracks go in as one: on failure nothing of them stays.
        const int32_t trackCount = int32_t(disc.tracks.size());
        const auto appendTracks = [&](int32_t idcd) {
            dao::RecordsetPtr tracks =
                catalogue.OpenRecordset(QStringLiteral("select * from Tracks where idcd = 0"), dao::dbOpenDynaset);
            int32_t tracksCut = 0;
            for (const auto& [trackId, trackName] : disc.tracks) {
                tracks->AddNew();
                try {
                    tracks->Fields(QStringLiteral("idcd")) = Variant(idcd);
                    tracks->Fields(QStringLiteral("TrackID")) = trackId;
                    tracks->Fields(QStringLiteral("TrackName")) = CutText(trackName, gMaxLenTrackName, tracksCut);
                    tracks->Update();
                } catch (...) {
                    ResumeNext([&] { tracks->CancelUpdate(); });
                    throw;
                }
            }
            discCut = tracksCut;
        };
        // Stored trimmed, as every writer of a title stores it.
        DiscTitle discTitle;
        int32_t titleCut = 0;
        discTitle.name = disc.title.isNull() || disc.title.isEmpty()
                             ? disc.title
                             : CutText(Variant(Trim(disc.title.toString())), gMaxLenTitle, titleCut);
        discTitle.type = options.type;
        discTitle.specific = options.specific;
        discTitle.titleId = Variant(disc.id);
        discTitle.tracks = trackCount;

        const auto written = [&] { outcome.cut += titleCut + discCut + (artistCut ? 1 : 0); };
        std::optional<RtError> error;
        try {
            if (!haveArtist || disc.artist != previousArtist) {
                int32_t cut = 0;
                idVendor = AudioVendorId(catalogue, CutToColumn(disc.artist, gMaxLenVendor, cut));
                artistCut = cut > 0;
                previousArtist = disc.artist;
                haveArtist = true;
            }
            discTitle.vendor = idVendor;
        } catch (const RtError& e) {
            error = e;
        } catch (const std::exception&) {
            error = RtError(0, QString());
        }
        // A disc the catalogue refuses may overwrite the title that holds its id, once.
        if (!error)
            error = StoreDiscTitle(catalogue, discTitle, options.overwrite, appendTracks);
        if (!error) {
            written();
            continue;
        }
        ImportFailure failure;
        failure.error = *error;
        failure.title = disc.title.toString();
        ++outcome.failed;
        outcome.failures.push_back(failure);
        if (options.discFailed)
            options.discFailed(failure);
    }
    return outcome;
}

} // namespace importing
