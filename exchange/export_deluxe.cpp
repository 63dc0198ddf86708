/*
 * Copies the audio titles and their tracks into the database of a CD player, adding discs and
 * never changing those already there. The titles are walked once, each disc in a transaction of
 * its own, so a refused disc costs only itself. Errors outside that inner step, such as reading
 * the source rows, end the whole export with Stop::Failed. When the walk reaches its end, tried is
 * the sum of failed, skipped and newly added discs: 5 tried with 1 failed and 2 skipped means 2
 * added.
 */
#include "exchange/export_deluxe.h"

#include "core/shared_state.h"
#include "exchange/export_values.h"
#include "platform/dao/transaction.h"
#include "platform/runtime/error.h"

#include <span>

DeluxeExportResult ExportDeluxeDatabase(ExportTitles& titles, const QString& path)
{
    DeluxeExportResult result;
    dao::DatabasePtr player;
    dao::RecordsetPtr playerTracks;
    try {
        player = dao::DBEngine().OpenDatabase(path);
        // A database whose Tracks table cannot be opened is turned away here, before any title is
        // read.
        playerTracks = player->OpenRecordset(QStringLiteral("Tracks"), dao::dbOpenDynaset);
    } catch (const RtError&) {
        // The database may have opened and only the table failed; then it still has to be closed.
        if (player)
            ResumeNext([&] { player->Close(); });
        result.stop = DeluxeExportResult::Stop::NotOpened;
        return result;
    }

    dao::Recordset& rs = titles.Rows();
    try {
        const ExportTracks tracks = titles.LoadTracks(false);
        while (!rs.Eof()) {
            const Variant titleId = titles.Field(QStringLiteral("TitleID"));
            // Titles of other platforms or without a disc id are passed over before tried is
            // counted.
            if (CLng(titles.Field(QStringLiteral("title.idplatform"))) != AudioPlatformId || !HasExportValue(titleId)) {
                rs.MoveNext();
                continue;
            }
            const int32_t discId = CLng(titleId);
            ++result.tried;
            // The set already carries the title's own vendor.
            const Variant artist = titles.Field(QStringLiteral("nmvendor"));
            const Variant name = titles.Field(QStringLiteral("nmcd"));
            const Variant numTracks = titles.Field(QStringLiteral("NumTracks"));
            const auto discTracks = tracks.Of(CLng(titles.Field(QStringLiteral("idcd"))));

            // One disc goes in whole or not at all; a disc the player's
            // database refuses is counted and the others still go in.
            bool discTrackExisted = false;
            bool known = false;
            // Declared outside the inner try, so it lasts until this pass of the loop is left.
            // Only Commit makes the disc's rows stay.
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
                // A known disc gets an empty list, so its tracks are left alone even if some are
                // absent.
                for (const ExportTrack& t : known ? std::span<const ExportTrack>() : discTracks) {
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
                        // Track rows can be there without their title, or the same number can come
                        // twice in the source; the row found first is kept and the fact reported.
                        discTrackExisted = true;
                    }
                    existing->Close();
                }
                change.Commit();
            } catch (const RtError&) {
                // The row must move on here as well, or the loop would try the same disc forever.
                ++result.failed;
                rs.MoveNext();
                continue;
            }
            // Counted only after the commit, so a disc that failed is not also reported as
            // skipped.
            if (known)
                ++result.skipped;
            result.trackExisted = result.trackExisted || discTrackExisted;
            rs.MoveNext();
        }
    } catch (const RtError&) {
        // Discs committed before the error stay in the player's database, and the counts so far
        // are kept.
        result.stop = DeluxeExportResult::Stop::Failed;
    }
    // Reached after success and failure alike; an error on closing does not change the result.
    ResumeNext([&] { player->Close(); });
    return result;
}
