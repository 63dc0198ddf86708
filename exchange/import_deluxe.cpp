/*
 * Imports the Deluxe CD player's discs into the catalogue in two stages. It first reads the joined
 * title and track rows into memory, grouped by disc, and closes the player's database. Then it
 * adds each disc with its tracks as one unit, or overwrites the existing title if adding fails and
 * the user allowed that. The sort order of the query carries both the grouping and the reuse of
 * the vendor id. Discs that fail both ways are counted and, if wanted, reported.
 */
#include "exchange/import_window.h"

#include "core/shared_state.h"
#include "platform/runtime/dialogs.h"

#include <cstdint>
#include <vector>

namespace {

const QString kLoadProblem = QStringLiteral(
    "There was a problem loading de database of the Deluxe CD-Player.\r\rNew titles cannot be added, please verify "
    "that the Deluxe-database is not missing or corrupted.");

// One disc of the player with its track rows, in the order read.
struct PlayerDisc {
    int32_t id = 0;
    Variant title;
    QString artist;   // an absent artist is the empty name
    std::vector<std::pair<Variant, Variant>> tracks;   // TrackID, TrackName
};

} // namespace

void frmImport::ImportFromDeluxeCdPlayer()
{
    dao::DatabasePtr player;
    dao::RecordsetPtr rows;
    try {
        player = dao::DBEngine().OpenDatabase(m_sDeluxeDb);
        // TitleID keeps a disc's rows together and TrackID orders its tracks, while Artist first
        // puts discs of one artist side by side. The join leaves out titles that have no track
        // rows.
        rows = player->OpenRecordset(
            QStringLiteral("select * from Titles, Tracks where Titles.TitleID = Tracks.TitleID order by Artist, "
                           "Titles.TitleID, TrackID"),
            dao::dbOpenDynaset);
    } catch (const std::exception&) {
        MsgBox(kLoadProblem, vbExclamation);
        // Set when the database opened but the query failed; it must then be closed here.
        if (player)
            ResumeNext([&] { player->Close(); });
        return;
    }

    // The discs, each of the rows that follow one another with its id.
    std::vector<PlayerDisc> discs;
    const auto field = [&](const char* name) { return rows->Fields(QString::fromLatin1(name)).Value(); };
    for (;;) {
        // Starts as true so that a failing Eof ends the loop.
        bool atEnd = true;
        ResumeNext([&] { atEnd = rows->Eof(); });
        if (atEnd)
            break;
        // A row whose disc id or values cannot be read belongs to no disc and is passed over.
        ResumeNext([&] {
            const int32_t id = CLng(field("Titles.TitleID"));
            // Comparing with the last disc is enough because the rows are sorted: ids 7, 7, 9 give
            // two discs, with two tracks and one.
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
        // A failed move would leave the same row current and repeat it forever, so it ends the
        // reading; the discs read so far are still imported.
        if (ResumeNext([&] { rows->MoveNext(); }) != 0)
            break;
    }
    ResumeNext([&] { rows->Close(); });
    ResumeNext([&] { player->Close(); });

    const int32_t idType = cmbDefType.ListIndex() >= 0 ? cmbDefType.ItemData(cmbDefType.ListIndex()) : 0;
    const int32_t idSpecific =
        cmbDefSpecific.ListIndex() >= 0 ? cmbDefSpecific.ItemData(cmbDefSpecific.ListIndex()) : 0;
    const QString caption = Check1(1).Caption();

    bool haveArtist = false;
    QString previousArtist;
    int32_t idVendor = 0;

    for (const PlayerDisc& disc : discs) {
        ++m_lDeluxeTried;
        // The disc's title row and tracks go in as one: on failure nothing of them stays.
        const int32_t trackCount = int32_t(disc.tracks.size());
        const auto appendTracks = [&](int32_t idcd) {
            dao::RecordsetPtr tracks = gDatabase->OpenRecordset(QStringLiteral("select * from Tracks where idcd = 0"),
                                                                dao::dbOpenDynaset);
            for (const auto& [trackId, trackName] : disc.tracks) {
                tracks->AddNew();
                try {
                    tracks->Fields(QStringLiteral("idcd")) = Variant(idcd);
                    tracks->Fields(QStringLiteral("TrackID")) = trackId;
                    tracks->Fields(QStringLiteral("TrackName")) = trackName;
                    tracks->Update();
                } catch (...) {
                    // Discards the half-filled row, then passes the error on so that AsOne sees
                    // the failure.
                    ResumeNext([&] { tracks->CancelUpdate(); });
                    throw;
                }
            }
        };
        importing::DiscTitle discTitle;
        discTitle.name = disc.title;
        discTitle.type = idType;
        discTitle.specific = idSpecific;
        discTitle.titleId = Variant(disc.id);
        discTitle.tracks = trackCount;

        // Tells a failed vendor lookup from a later failure. After a failed lookup idVendor may
        // still be the previous artist's, so the overwrite must not use it.
        bool vendorKnown = false;
        try {
            // haveArtist is needed for the first disc: previousArtist starts empty, which is also
            // the name of an absent artist. Both change only after a successful lookup, so the
            // next disc of an artist that failed tries again.
            if (!haveArtist || disc.artist != previousArtist) {
                idVendor = importing::AudioVendorId(disc.artist);
                previousArtist = disc.artist;
                haveArtist = true;
            }
            vendorKnown = true;
            discTitle.vendor = idVendor;
            importing::AsOne([&] { appendTracks(importing::AddDiscTitle(discTitle)); });
            continue;
        } catch (const std::exception&) {
        }

        // Overwrite the title that holds this disc id, once.
        bool overwritten = false;
        if (m_bOverwrite && vendorKnown) {
            // ResumeNext gives 0 when no error occurred, so overwritten is true only if the title
            // and its tracks all went in.
            overwritten = ResumeNext([&] {
                importing::AsOne([&] { appendTracks(importing::OverwriteDiscTitle(discTitle)); });
            }) == 0;
        }
        if (overwritten)
            continue;
        // m_bWarn decides only about the message; the disc counts as failed either way.
        if (m_bWarn)
            MsgBox(QStringLiteral("The cd with title '") + disc.title.toString() +
                       QStringLiteral("' cannot be added and will be skipped.\r\rMost likely reason is "
                                      "that it allready existed in Corvale's Database."),
                   vbExclamation, QStringLiteral("Importing from ") + caption);
        ++m_lDeluxeFailed;
    }
}
