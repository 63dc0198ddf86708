#include "exchange/import_cdplayer_ini.h"

#include "core/shared_state.h"
#include "exchange/disc_titles.h"
#include "exchange/import_numbers.h"
#include "platform/dao/transaction.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"
#include "platform/sys/settings.h"

#include <QElapsedTimer>
#include <QHash>

#include <optional>
#include <vector>

namespace importing {

namespace {

// Discs are committed in groups, at least this often, so that the import
// does not pay for a commit per disc; each disc goes in whole or not at all
// inside its group.
constexpr qint64 kCommitMilliseconds = 250;

// The disc sections of the text, in file order: lines that, trimmed, are
// "[name]", other than "[CDDB]" exactly. Lines without the closing
// bracket name no section.
QStringList DiscSections(const QByteArray& bytes)
{
    QStringList sections;
    for (const QString& raw : SplitTextLines(DecodeAnsi(bytes, settings::CodePage()))) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1Char(']')) || line.size() < 2 ||
            line == QLatin1String("[CDDB]"))
            continue;
        sections << line.mid(1, line.size() - 2);
    }
    return sections;
}

// A section name read as a hexadecimal disc id: up to eight digits, the
// eighth-digit values as the negative ids they stand for. Anything else is
// not a disc id (error 13).
int32_t DiscIdOf(const QString& section)
{
    bool ok = false;
    const uint32_t value = section.toUInt(&ok, 16);
    if (!ok || section.isEmpty() || section.size() > 8 || section.startsWith(QLatin1Char('+')) ||
        section.startsWith(QLatin1Char('-')) || section.contains(QLatin1Char(' ')))
        Raise(rterr::TypeMismatch);
    return int32_t(value);
}

} // namespace

CdPlayerIniImportOutcome ImportCdPlayerIni(const QString& file, dao::Database& catalogue,
                                           const CdPlayerIniImportOptions& options)
{
    CdPlayerIniImportOutcome outcome;
    const IniDocument ini = IniDocument::Read(file, &outcome.readable);
    if (!outcome.readable)
        return outcome;
    const QStringList sections = DiscSections(ini.Bytes());
    outcome.tried = int32_t(sections.size());

    const auto fail = [&](ImportFailure failure) {
        ++outcome.failed;
        outcome.failures.push_back(failure);
        if (options.discFailed)
            options.discFailed(failure);
    };

    // The vendor ids of the artists met so far, and one set the track rows
    // of every disc are added to.
    QHash<QString, int32_t> vendorIds;
    dao::RecordsetPtr tracks;
    std::optional<dao::Field> trackDisc, trackId, trackName;

    // The discs of the open group: lost with it when it cannot be committed.
    std::optional<dao::Transaction> group;
    QStringList groupTitles;
    int32_t groupCut = 0;
    QElapsedTimer sinceCommit;
    const auto commitGroup = [&] {
        if (!group)
            return;
        RtError error(0, QString());
        try {
            group->Commit();
            outcome.cut += groupCut;
            groupTitles.clear();
        } catch (const RtError& e) {
            error = e;
        } catch (const std::exception&) {
        }
        for (const QString& title : groupTitles)
            fail({error, title});
        if (!groupTitles.isEmpty())
            vendorIds.clear();   // the vendors the group added are gone with it
        group.reset();   // rolls back what was not committed
        groupTitles.clear();
        groupCut = 0;
    };
    const auto stored = [&](const QString& title, int32_t cut) {
        if (!group) {
            outcome.cut += cut;
            return;
        }
        groupTitles << title;
        groupCut += cut;
        if (sinceCommit.elapsed() >= kCommitMilliseconds)
            commitGroup();
    };

    for (const QString& section : sections) {
        if (!group) {
            ResumeNext([&] { group.emplace(catalogue); });
            sinceCommit.start();
        }
        const QString title = ini.Value(section, QStringLiteral("title"));
        int32_t cut = 0;   // the disc's values cut to their column
        const QString storedTitle = CutToColumn(title, gMaxLenTitle, cut);
        std::optional<int32_t> idVendor;
        std::optional<int32_t> count;   // the track rows the disc has
        std::optional<int32_t> discId;
        std::vector<QString> trackNames;

        // The track rows of the disc, numbered from 0.
        const auto writeTracks = [&](int32_t idcd) {
            if (!tracks) {
                tracks = catalogue.OpenRecordset(QStringLiteral("select * from Tracks where idcd = 0"),
                                                 dao::dbOpenDynaset);
                trackDisc.emplace(tracks->Fields(QStringLiteral("idcd")));
                trackId.emplace(tracks->Fields(QStringLiteral("TrackID")));
                trackName.emplace(tracks->Fields(QStringLiteral("TrackName")));
            }
            for (int32_t t = 0; t < *count; ++t) {
                tracks->AddNew();
                try {
                    *trackDisc = Variant(idcd);
                    *trackId = Variant(int16_t(t));
                    *trackName = Variant(trackNames[size_t(t)]);
                    tracks->Update();
                } catch (...) {
                    ResumeNext([&] { tracks->CancelUpdate(); });
                    throw;
                }
            }
        };
        const auto discTitle = [&] {
            DiscTitle d;
            d.name = Variant(storedTitle);
            d.vendor = *idVendor;
            d.type = options.type;
            d.specific = options.specific;
            d.titleId = Variant(*discId);
            d.tracks = *count;
            return d;
        };

        std::optional<RtError> error;
        try {
            const QString artist = CutToColumn(ini.Value(section, QStringLiteral("artist")), gMaxLenVendor, cut);
            if (const auto known = vendorIds.constFind(artist); known != vendorIds.cend()) {
                idVendor = *known;
            } else {
                idVendor = AudioVendorId(catalogue, artist);
                vendorIds.insert(artist, *idVendor);
            }
            count = StrictInteger(ini.Value(section, QStringLiteral("numtracks")), 0, 255);
            discId = DiscIdOf(section);
            for (int32_t t = 0; t < *count; ++t)
                trackNames.push_back(CutToColumn(ini.Value(section, QString::number(t),
                                                           QStringLiteral("Track ") + QString::number(t + 1)),
                                                 gMaxLenTrackName, cut));
        } catch (const RtError& e) {
            error = e;
        } catch (const std::exception&) {
            error = RtError(0, QString());
        }
        // A disc the catalogue refuses may overwrite the title that holds its id.
        if (!error)
            error = StoreDiscTitle(catalogue, discTitle(), options.overwrite, writeTracks);
        if (!error) {
            stored(title, cut);
            continue;
        }
        fail({*error, title});
    }
    commitGroup();
    return outcome;
}

} // namespace importing
