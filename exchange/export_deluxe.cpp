#include "exchange/export_window.h"

#include "core/shared_state.h"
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
    try {
        while (!m_rsExport->Eof()) {
            const Variant titleId = field(QStringLiteral("TitleID"));
            if (CLng(field(QStringLiteral("title.idplatform"))) != AudioPlatformId || !HasExportValue(titleId)) {
                m_rsExport->MoveNext();
                continue;
            }
            const int32_t discId = CLng(titleId);
            ++m_iDeluxeTried;

            dao::RecordsetPtr vendor = gDatabase->OpenRecordset(
                QStringLiteral("select * from vendor where idplatform = 1 and idvendor = ") +
                    QString::number(CLng(field(QStringLiteral("title.idvendor")))),
                dao::dbOpenDynaset);
            const Variant artist = vendor->Fields(QStringLiteral("nmvendor")).Value();
            vendor->Close();

            dao::RecordsetPtr disc = player->OpenRecordset(
                QStringLiteral("select * from Titles where TitleID = ") + QString::number(discId), dao::dbOpenDynaset);
            if (!disc->Eof()) {
                disc->Close();
                ++m_iDeluxeSkipped;
                m_rsExport->MoveNext();
                continue;
            }
            disc->AddNew();
            disc->Fields(QStringLiteral("TitleID")) = Variant(discId);
            disc->Fields(QStringLiteral("Artist")) = artist;
            disc->Fields(QStringLiteral("Title")) = field(QStringLiteral("nmcd"));
            disc->Fields(QStringLiteral("NumTracks")) = field(QStringLiteral("NumTracks"));
            disc->Update();
            disc->Close();

            dao::RecordsetPtr tracks = openTracks(CLng(field(QStringLiteral("idcd"))));
            while (!tracks->Eof()) {
                const Variant trackId = tracks->Fields(QStringLiteral("TrackID")).Value();
                dao::RecordsetPtr existing = player->OpenRecordset(
                    QStringLiteral("select * from Tracks where TitleID = ") + QString::number(discId) +
                        QStringLiteral(" and TrackID= ") + QString::number(CLng(trackId)),
                    dao::dbOpenDynaset);
                if (existing->Eof()) {
                    existing->AddNew();
                    existing->Fields(QStringLiteral("TitleID")) = Variant(discId);
                    existing->Fields(QStringLiteral("TrackID")) = trackId;
                    existing->Fields(QStringLiteral("TrackName")) = tracks->Fields(QStringLiteral("TrackName")).Value();
                    existing->Update();
                } else {
                    trackExisted = true;
                }
                existing->Close();
                tracks->MoveNext();
            }
            tracks->Close();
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
}
