#include "exchange/import_window.h"

#include "core/shared_state.h"
#include "platform/runtime/dialogs.h"

#include <cstdint>

namespace {

const QString kLoadProblem = QStringLiteral(
    "There was a problem loading de database of the Deluxe CD-Player.\r\rNew titles cannot be added, please verify "
    "that the Deluxe-database is not missing or corrupted.");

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

    const int32_t idType = cmbDefType.ListIndex() >= 0 ? cmbDefType.ItemData(cmbDefType.ListIndex()) : 0;
    const int32_t idSpecific =
        cmbDefSpecific.ListIndex() >= 0 ? cmbDefSpecific.ItemData(cmbDefSpecific.ListIndex()) : 0;
    const QString caption = Check1(1).Caption();

    dao::RecordsetPtr tracks;
    dao::RecordsetPtr titles;
    try {
        tracks = gDatabase->OpenRecordset(QStringLiteral("Tracks"), dao::dbOpenDynaset);
        titles = gDatabase->OpenRecordset(QStringLiteral("title"), dao::dbOpenDynaset);
    } catch (const std::exception&) {
        MsgBox(kLoadProblem, vbExclamation);
        ResumeNext([&] { player->Close(); });
        return;
    }

    const auto field = [&](const char* name) { return rows->Fields(QString::fromLatin1(name)).Value(); };
    const auto cancelPending = [](dao::RecordsetPtr& rs) {
        ResumeNext([&] {
            if (rs->EditMode() != dao::dbEditNone)
                rs->CancelUpdate();
        });
    };

    // Disc ids seen so far; kNone before the first.
    constexpr int64_t kNone = INT64_MIN;
    QString previousArtist;
    int64_t previousDisc = kNone;
    int64_t overwrittenDisc = kNone;   // a disc is overwritten at most once
    int64_t skippedDisc = kNone;       // the remaining rows of a failed disc are passed over
    int16_t idVendor = 0;
    int32_t idcd = 0;
    int32_t addedByDisc = 0;           // the title the current disc added, 0 for none

    const auto appendTrack = [&] {
        tracks->AddNew();
        try {
            tracks->Fields(QStringLiteral("idcd")) = Variant(idcd);
            tracks->Fields(QStringLiteral("TrackID")) = field("TrackID");
            tracks->Fields(QStringLiteral("TrackName")) = field("TrackName");
            tracks->Update();
        } catch (...) {
            cancelPending(tracks);
            throw;
        }
    };

    for (;;) {
        bool atEnd = true;
        ResumeNext([&] { atEnd = rows->Eof(); });
        if (atEnd)
            break;

        int64_t discId = kNone;
        QString discTitle;
        // A row whose disc id cannot be read belongs to no disc and is passed over.
        ResumeNext([&] {
            discId = CLng(field("Titles.TitleID"));
            discTitle = field("Title").toString();
        });

        if (discId != kNone && discId != skippedDisc) {
            skippedDisc = kNone;
            bool failed = false;
            try {
                const Variant artist = field("Artist");
                if (!artist.isNull() && artist.toString() != previousArtist) {
                    const QString name = artist.toString();
                    dao::RecordsetPtr vendors = gDatabase->OpenRecordset(
                        QStringLiteral("select * from vendor where idplatform = 1 and nmvendor = ") +
                            importing::SqlText(name),
                        dao::dbOpenDynaset);
                    if (!(vendors->Eof() && vendors->Bof())) {
                        vendors->MoveLast();
                        idVendor = CInt(vendors->Fields(QStringLiteral("idvendor")).Value());
                    } else {
                        vendors->AddNew();
                        vendors->Fields(QStringLiteral("idplatform")) = Variant(AudioPlatformId);
                        vendors->Fields(QStringLiteral("nmvendor")) = Variant(name);
                        // The new row's own id: known as soon as the row is started.
                        const Variant newId = vendors->Fields(QStringLiteral("idvendor")).Value();
                        try {
                            vendors->Update();
                        } catch (...) {
                            cancelPending(vendors);
                            throw;
                        }
                        idVendor = CInt(newId);
                    }
                    previousArtist = name;
                }

                if (discId != previousDisc) {
                    ++m_lDeluxeTried;
                    previousDisc = discId;
                    addedByDisc = 0;
                    titles->AddNew();
                    try {
                        titles->Fields(QStringLiteral("nmcd")) = field("Title");
                        titles->Fields(QStringLiteral("nrcds")) = Variant(uint8_t(1));
                        titles->Fields(QStringLiteral("idvendor")) = Variant(idVendor);
                        titles->Fields(QStringLiteral("idplatform")) = Variant(AudioPlatformId);
                        titles->Fields(QStringLiteral("idtype")) = Variant(idType);
                        titles->Fields(QStringLiteral("idspecific")) = Variant(idSpecific);
                        titles->Fields(QStringLiteral("idmediatype")) = Variant(DefaultMediatypeId);
                        titles->Fields(QStringLiteral("TitleID")) = Variant(int32_t(discId));
                        titles->Fields(QStringLiteral("NumTracks")) = field("NumTracks");
                        const QString today = importing::TodayText();
                        titles->Fields(QStringLiteral("created")) = Variant(today);
                        titles->Fields(QStringLiteral("modified")) = Variant(today);
                        const int32_t newId = titles->Fields(QStringLiteral("idcd")).Value().toLong();
                        titles->Update();
                        idcd = newId;
                        addedByDisc = newId;
                    } catch (...) {
                        cancelPending(titles);
                        throw;
                    }
                }
                appendTrack();
            } catch (const std::exception&) {
                failed = true;
            }

            if (failed) {
                // Overwrite the title that holds this disc id, once per disc.
                bool overwritten = false;
                if (m_bOverwrite && overwrittenDisc != discId) {
                    overwrittenDisc = discId;
                    overwritten = ResumeNext([&] {
                        dao::RecordsetPtr rs = gDatabase->OpenRecordset(
                            QStringLiteral("Select * from title where TitleID = %1").arg(discId), dao::dbOpenDynaset);
                        const int32_t existing = rs->Fields(QStringLiteral("idcd")).Value().toLong();  // 3021: none
                        rs->Edit();
                        try {
                            rs->Fields(QStringLiteral("nmcd")) = field("Title");
                            rs->Fields(QStringLiteral("nrcds")) = Variant(uint8_t(1));
                            rs->Fields(QStringLiteral("idvendor")) = Variant(idVendor);
                            rs->Fields(QStringLiteral("idplatform")) = Variant(AudioPlatformId);
                            rs->Fields(QStringLiteral("idtype")) = Variant(idType);
                            rs->Fields(QStringLiteral("idspecific")) = Variant(idSpecific);
                            rs->Fields(QStringLiteral("idmediatype")) = Variant(DefaultMediatypeId);
                            rs->Fields(QStringLiteral("NumTracks")) = field("NumTracks");
                            rs->Fields(QStringLiteral("modified")) = Variant(importing::TodayText());
                            rs->Update();
                        } catch (...) {
                            ResumeNext([&] { rs->CancelUpdate(); });
                            throw;
                        }
                        idcd = existing;
                        previousDisc = discId;
                        gDatabase->Execute(QStringLiteral("Delete from Tracks where idcd = %1").arg(existing));
                        tracks = gDatabase->OpenRecordset(QStringLiteral("select * from Tracks where idcd = 1"),
                                                          dao::dbOpenDynaset);
                        appendTrack();
                    }) == 0;
                    if (overwritten && addedByDisc != idcd)
                        addedByDisc = 0;
                }
                if (!overwritten) {
                    // A title this disc added but could not complete goes again.
                    if (addedByDisc != 0)
                        importing::RemoveTitle(addedByDisc);
                    addedByDisc = 0;
                    if (m_bWarn)
                        MsgBox(QStringLiteral("The cd with title '") + discTitle +
                                   QStringLiteral("' cannot be added and will be skipped.\r\rMost likely reason is "
                                                  "that it allready existed in Corvale's Database."),
                               vbExclamation, QStringLiteral("Importing from ") + caption);
                    ++m_lDeluxeFailed;
                    skippedDisc = discId;
                    previousDisc = discId;
                }
            }
        }

        if (ResumeNext([&] { rows->MoveNext(); }) != 0)
            break;
    }

    ResumeNext([&] { rows->Close(); });
    ResumeNext([&] { player->Close(); });
}
