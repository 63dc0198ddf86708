#include "exchange/export_window.h"

#include "core/shared_state.h"
#include "platform/dao/transaction.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"

void frmExport::ExportToDeluxeCdPlayer(int32_t& lTitleCount)
{
    (void)lTitleCount;
    // Counted per run, so a second OK in the same window reports its own titles.
    m_iDeluxeTried = 0;
    m_iDeluxeSkipped = 0;

    dao::DatabasePtr player;
    dao::RecordsetPtr playerTracks;
    try {
        player = dao::DBEngine().OpenDatabase(m_sDeluxeDb);
        playerTracks = player->OpenRecordset(QStringLiteral("Tracks"), dao::dbOpenDynaset);
    } catch (const RtError&) {
        if (player)
            ResumeNext([&] { player->Close(); });
        MsgBox(QStringLiteral("There was a problem loading de database of the Deluxe CD-Player.") + vbCr + vbCr +
                   QStringLiteral("New titles cannot be added, please verify that the ") +
                   QStringLiteral("Deluxe-database is not missing or corrupted."),
               vbExclamation);
        return;
    }

    bool trackExisted = false;
    int32_t failed = 0;
    try {
        loadTracks(false);
        while (!m_rsExport->Eof()) {
            const Variant titleId = field(QStringLiteral("TitleID"));
            if (CLng(field(QStringLiteral("title.idplatform"))) != AudioPlatformId || !HasExportValue(titleId)) {
                m_rsExport->MoveNext();
                continue;
            }
            const int32_t discId = CLng(titleId);
            ++m_iDeluxeTried;
            // The set already carries the title's own vendor.
            const Variant artist = field(QStringLiteral("nmvendor"));
            const Variant name = field(QStringLiteral("nmcd"));
            const Variant numTracks = field(QStringLiteral("NumTracks"));
            const auto tracks = m_tracks.Of(CLng(field(QStringLiteral("idcd"))));

            // One disc goes in whole or not at all; a disc the player's
            // database refuses is counted and the others still go in.
            bool discTrackExisted = false;
            bool known = false;
            dao::Transaction change(*player);
            try {
                dao::RecordsetPtr disc = player->OpenRecordset(QStringLiteral("select * from Titles where TitleID = ?"),
                                                               dao::Params{Variant(discId)}, dao::dbOpenDynaset);
                known = !disc->Eof();
                if (!known) {
                    disc->AddNew();
                    disc->Fields(QStringLiteral("TitleID")) = Variant(discId);
                    disc->Fields(QStringLiteral("Artist")) = artist;
                    disc->Fields(QStringLiteral("Title")) = name;
                    disc->Fields(QStringLiteral("NumTracks")) = numTracks;
                    disc->Update();
                }
                disc->Close();
                for (const ExportTrack& t : known ? std::span<const ExportTrack>() : tracks) {
                    dao::RecordsetPtr existing = player->OpenRecordset(
                        QStringLiteral("select * from Tracks where TitleID = ? and TrackID= ?"),
                        dao::Params{Variant(discId), Variant(t.trackId)}, dao::dbOpenDynaset);
                    if (existing->Eof()) {
                        existing->AddNew();
                        existing->Fields(QStringLiteral("TitleID")) = Variant(discId);
                        existing->Fields(QStringLiteral("TrackID")) = Variant(t.trackId);
                        existing->Fields(QStringLiteral("TrackName")) = t.name();
                        existing->Update();
                    } else {
                        discTrackExisted = true;
                    }
                    existing->Close();
                }
                change.Commit();
            } catch (const RtError&) {
                ++failed;
                m_rsExport->MoveNext();
                continue;
            }
            if (known)
                ++m_iDeluxeSkipped;
            trackExisted = trackExisted || discTrackExisted;
            m_rsExport->MoveNext();
        }
    } catch (const RtError&) {
        ResumeNext([&] { player->Close(); });
        MsgBox(QStringLiteral("An error occured during the process."), vbExclamation,
               QStringLiteral("Unable to continue"));
        return;
    }
    ResumeNext([&] { player->Close(); });

    if (trackExisted) {
        MsgBox(QStringLiteral("Some tracknames could not be added because they allready existed in the Deluxe "
                              "Database.") +
                   vbCrLf +
                   QStringLiteral("If you wish to replace the tracknames in de Deluxe Database, you might want to "
                                  "select the option to overwrite duplicates."),
               vbInformation, QStringLiteral("Some tracks allready existed in the Deluxe Database"));
    }
    if (m_bShowSummary) {
        MsgBox(QStringLiteral("Tried to export ") + QString::number(m_iDeluxeTried) +
                   QStringLiteral(" title(s) to the Deluxe Database.") + QStringLiteral("Of those ") +
                   QString::number(m_iDeluxeSkipped) + QStringLiteral(" went wrong because of duplicates."),
               vbInformation, QStringLiteral("Export to Deluxe CD-Player Results"));
    }
    if (failed > 0) {
        MsgBox(QString::number(failed) + QStringLiteral(" title(s) could not be written to the Deluxe Database."),
               vbExclamation, QStringLiteral("Export to Deluxe CD-Player Results"));
    }
}
