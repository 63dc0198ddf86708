#include "exchange/import_cdplayer_ini.h"

#include "core/shared_state.h"
#include "exchange/import_discs.h"
#include "exchange/import_numbers.h"
#include "platform/dao/transaction.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"
#include "platform/sys/settings.h"

#include <QElapsedTimer>

#include <optional>
#include <vector>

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

// The value as its column holds it: at most length characters, cut where a
// character ends; cut counts the values that had to be.
QString Fitted(const QString& value, int length, int32_t& cut)
{
    // The place where the length-th character ends, a surrogate pair
    // counting as one character as the catalogue counts them.
    qsizetype units = 0;
    for (int n = 0; n < length && units < value.size(); ++n)
        units += value.at(units).isHighSurrogate() && units + 1 < value.size() ? 2 : 1;
    if (units >= value.size())
        return value;
    ++cut;
    return CutToLength(value, int(units));
}

} // namespace

CdPlayerIniImportResult ImportCdPlayerIni(const QString& file, const CdPlayerIniImportOptions& options)
{
    CdPlayerIniImportResult result;
    const IniDocument ini = IniDocument::Read(file, &result.readable);
    if (!result.readable)
        return result;
    const QStringList sections = DiscSections(ini.Bytes());
    result.tried = int32_t(sections.size());

    // The discs of the open group: lost with it when it cannot be committed.
    std::optional<dao::Transaction> group;
    QStringList groupTitles;
    int32_t groupCut = 0;
    QElapsedTimer sinceCommit;
    const auto commitGroup = [&] {
        if (!group)
            return;
        if (ResumeNext([&] { group->Commit(); }) == 0) {
            result.cutValues += groupCut;
        } else {
            result.failed += int32_t(groupTitles.size());
            result.failedTitles << groupTitles;
        }
        group.reset();   // rolls back what was not committed
        groupTitles.clear();
        groupCut = 0;
    };
    const auto stored = [&](const QString& title, int32_t cut) {
        if (!group) {
            result.cutValues += cut;
            return;
        }
        groupTitles << title;
        groupCut += cut;
        if (sinceCommit.elapsed() >= kCommitMilliseconds)
            commitGroup();
    };

    for (const QString& section : sections) {
        if (!group) {
            ResumeNext([&] { group.emplace(*gDatabase); });
            sinceCommit.start();
        }
        const QString title = ini.Value(section, QStringLiteral("title"));
        int32_t cut = 0;   // the disc's values cut to their column
        const QString storedTitle = Fitted(title, options.titleLength, cut);
        std::optional<int32_t> idVendor;
        std::optional<int32_t> count;   // the track rows the disc has
        std::optional<int32_t> discId;
        std::vector<QString> trackNames;

        // The track rows of the disc, numbered from 0.
        const auto writeTracks = [&](int32_t idcd) {
            dao::RecordsetPtr tracks = gDatabase->OpenRecordset(
                QStringLiteral("select * from Tracks where idcd = ?"), dao::Params{Variant(idcd)}, dao::dbOpenDynaset);
            for (int32_t t = 0; t < *count; ++t) {
                tracks->AddNew();
                tracks->Fields(QStringLiteral("idcd")) = Variant(idcd);
                tracks->Fields(QStringLiteral("TrackID")) = Variant(int16_t(t));
                tracks->Fields(QStringLiteral("TrackName")) = Variant(trackNames[size_t(t)]);
                tracks->Update();
            }
        };
        const auto discTitle = [&] {
            importing::DiscTitle d;
            d.name = Variant(storedTitle);
            d.vendor = *idVendor;
            d.type = options.type;
            d.specific = options.specific;
            d.titleId = Variant(*discId);
            d.tracks = *count;
            return d;
        };

        try {
            idVendor = importing::AudioVendorId(
                Fitted(ini.Value(section, QStringLiteral("artist")), options.artistLength, cut));
            count = importing::StrictInteger(ini.Value(section, QStringLiteral("numtracks")), 0, 255);
            discId = DiscIdOf(section);
            for (int32_t t = 0; t < *count; ++t)
                trackNames.push_back(Fitted(ini.Value(section, QString::number(t),
                                                      QStringLiteral("Track ") + QString::number(t + 1)),
                                            options.trackNameLength, cut));
            const importing::DiscTitle disc = discTitle();
            dao::Transaction one(*gDatabase);
            writeTracks(importing::AddDiscTitle(disc));
            one.Commit();
            stored(title, cut);
            continue;
        } catch (const std::exception&) {
        }

        // The disc could not be added: overwrite the title that holds its
        // id, or count it as gone wrong.
        bool overwritten = false;
        if (options.overwrite && idVendor && count && discId) {
            overwritten = ResumeNext([&] {
                const importing::DiscTitle disc = discTitle();
                dao::Transaction one(*gDatabase);
                writeTracks(importing::OverwriteDiscTitle(disc));
                one.Commit();
            }) == 0;
        }
        if (overwritten) {
            stored(title, cut);
            continue;
        }
        result.failedTitles << title;
        ++result.failed;
    }
    commitGroup();
    return result;
}
