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
        rows = player->OpenRecordset(
            QStringLiteral("select * from Titles, Tracks where Titles.TitleID = Tracks.TitleID order by Artist, "
                           "Titles.TitleID, TrackID"),
            dao::dbOpenDynaset);
    } catch (const std::exception&) {
        MsgBox(kLoadProblem, vbExclamation);
        if (player)
            ResumeNext([&] { player->Close(); });
        return;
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
                    ResumeNext([&] { tracks->CancelUpdate(); });
                    throw;
                }
            }
        };
        const auto asOne = [&](const auto& change) {
            gDatabase->BeginTrans();
            try {
                change();
                gDatabase->CommitTrans();
            } catch (...) {
                ResumeNext([&] { gDatabase->Rollback(); });
                throw;
            }
        };

        bool vendorKnown = false;
        try {
            if (!haveArtist || disc.artist != previousArtist) {
                idVendor = importing::AudioVendorId(disc.artist);
                previousArtist = disc.artist;
                haveArtist = true;
            }
            vendorKnown = true;
            asOne([&] {
                dao::RecordsetPtr titles = gDatabase->OpenRecordset(QStringLiteral("select * from title where idcd = 0"),
                                                                    dao::dbOpenDynaset);
                titles->AddNew();
                try {
                    titles->Fields(QStringLiteral("nmcd")) = disc.title;
                    titles->Fields(QStringLiteral("nrcds")) = Variant(uint8_t(1));
                    titles->Fields(QStringLiteral("idvendor")) = Variant(idVendor);
                    titles->Fields(QStringLiteral("idplatform")) = Variant(AudioPlatformId);
                    titles->Fields(QStringLiteral("idtype")) = Variant(idType);
                    titles->Fields(QStringLiteral("idspecific")) = Variant(idSpecific);
                    titles->Fields(QStringLiteral("idmediatype")) = Variant(DefaultMediatypeId);
                    titles->Fields(QStringLiteral("TitleID")) = Variant(disc.id);
                    titles->Fields(QStringLiteral("NumTracks")) = Variant(trackCount);
                    const Variant today = importing::TodayValue();
                    titles->Fields(QStringLiteral("created")) = today;
                    titles->Fields(QStringLiteral("modified")) = today;
                    const int32_t idcd = titles->Fields(QStringLiteral("idcd")).Value().toLong();
                    titles->Update();
                    appendTracks(idcd);
                } catch (...) {
                    ResumeNext([&] {
                        if (titles->EditMode() != dao::dbEditNone)
                            titles->CancelUpdate();
                    });
                    throw;
                }
            });
            continue;
        } catch (const std::exception&) {
        }

        // Overwrite the title that holds this disc id, once.
        bool overwritten = false;
        if (m_bOverwrite && vendorKnown) {
            overwritten = ResumeNext([&] {
                asOne([&] {
                    dao::RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("Select * from title where TitleID = ?"),
                                                                    dao::Params{Variant(disc.id)}, dao::dbOpenDynaset);
                    const int32_t existing = rs->Fields(QStringLiteral("idcd")).Value().toLong();   // 3021: none
                    rs->Edit();
                    try {
                        rs->Fields(QStringLiteral("nmcd")) = disc.title;
                        rs->Fields(QStringLiteral("nrcds")) = Variant(uint8_t(1));
                        rs->Fields(QStringLiteral("idvendor")) = Variant(idVendor);
                        rs->Fields(QStringLiteral("idplatform")) = Variant(AudioPlatformId);
                        rs->Fields(QStringLiteral("idtype")) = Variant(idType);
                        rs->Fields(QStringLiteral("idspecific")) = Variant(idSpecific);
                        rs->Fields(QStringLiteral("idmediatype")) = Variant(DefaultMediatypeId);
                        rs->Fields(QStringLiteral("NumTracks")) = Variant(trackCount);
                        rs->Fields(QStringLiteral("modified")) = importing::TodayValue();
                        rs->Update();
                    } catch (...) {
                        ResumeNext([&] { rs->CancelUpdate(); });
                        throw;
                    }
                    gDatabase->Execute(QStringLiteral("Delete from Tracks where idcd = ?"), dao::Params{Variant(existing)});
                    appendTracks(existing);
                });
            }) == 0;
        }
        if (overwritten)
            continue;
        if (m_bWarn)
            MsgBox(QStringLiteral("The cd with title '") + disc.title.toString() +
                       QStringLiteral("' cannot be added and will be skipped.\r\rMost likely reason is "
                                      "that it allready existed in Corvale's Database."),
                   vbExclamation, QStringLiteral("Importing from ") + caption);
        ++m_lDeluxeFailed;
    }
}
