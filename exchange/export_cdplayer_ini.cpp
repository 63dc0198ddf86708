#include "exchange/export_cdplayer_ini.h"

#include "core/shared_state.h"
#include "exchange/export_tracks.h"
#include "exchange/export_values.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"

#include <optional>
#include <vector>

namespace {

// What a title of the set gives its section; a column that cannot be read
// is Null and its key left out.
struct Disc {
    QString section;
    Variant artist;
    Variant title;
    Variant numTracks;
    std::optional<int32_t> idcd;
};

// The discs among the titles, in their order, the rows moved past them.
std::vector<Disc> DiscsOf(ExportTitles& titles)
{
    const auto value = [&](const char* name) {
        Variant v;
        ResumeNext([&] { v = titles.Field(QString::fromLatin1(name)); });
        return v;
    };
    std::vector<Disc> discs;
    for (int32_t row = 0; row < titles.Count(); ++row) {
        ResumeNext([&] {
            const Variant titleId = titles.Field(QStringLiteral("TitleID"));
            if (CLng(titles.Field(QStringLiteral("title.idplatform"))) != AudioPlatformId || !HasExportValue(titleId))
                return;
            Disc d;
            d.section = Hex(uint32_t(CLng(titleId)));
            d.artist = value("nmvendor");
            d.title = value("nmcd");
            d.numTracks = value("NumTracks");
            ResumeNext([&] { d.idcd = CLng(titles.Field(QStringLiteral("idcd"))); });
            discs.push_back(std::move(d));
        });
        ResumeNext([&] { titles.Rows().MoveNext(); });
    }
    return discs;
}

} // namespace

CdPlayerIniExportResult ExportCdPlayerIni(ExportTitles& titles, const QString& file)
{
    CdPlayerIniExportResult result;
    ExportTracks tracks;
    const bool tracksRead = ResumeNext([&] { tracks = titles.LoadTracks(false); }) == 0;
    if (!tracksRead) {
        tracks = ExportTracks();
        ResumeNext([&] { titles.Rows().MoveFirst(); });
    }
    const std::vector<Disc> discs = DiscsOf(titles);

    // A file that is there but cannot be read is not replaced.
    bool readable = false;
    IniDocument ini = IniDocument::Read(file, &readable);
    const bool writable = readable || !FileExists(file, vbHidden | vbSystem);

    int32_t written = 0;
    for (const Disc& d : discs) {
        ++result.tried;
        if (ini.Value(d.section, QStringLiteral("numtracks"), QStringLiteral("no")) != QLatin1String("no")) {
            ++result.skipped;
            continue;
        }
        ++written;
        bool replaced = false;
        const auto write = [&](const QString& key, const Variant& value) {
            if (!value.isNull())
                replaced = ini.SetValue(d.section, key, value.toString()) || replaced;
        };
        write(QStringLiteral("EntryType"), Variant(QStringLiteral("1")));
        write(QStringLiteral("artist"), d.artist);
        write(QStringLiteral("title"), d.title);
        write(QStringLiteral("numtracks"), d.numTracks);
        // The player reads the keys 0 to numtracks - 1, whatever the stored
        // track numbers are.
        if (d.idcd) {
            int32_t key = 0;
            for (const ExportTrack& t : tracks.Of(*d.idcd))
                write(QString::number(key++), t.name());
        }
        ResumeNext([&] {
            const int32_t n = CLng(d.numTracks);
            QStringList numbers;
            for (int32_t t = 0; t < n; ++t)
                numbers << QString::number(t);
            write(QStringLiteral("order"), Variant(numbers.join(QLatin1Char(' '))));
        });
        write(QStringLiteral("numplay"), d.numTracks);
        result.replacedTitles += replaced ? 1 : 0;
        // A disc counts as written whole when it has its count of tracks and
        // its tracks could be read.
        if (d.numTracks.isNull() || (!tracksRead && d.numTracks.toString() != QLatin1String("0")))
            ++result.failed;
    }

    if (written > 0 && !(writable && ReplaceIniFile(file, ini))) {
        result.failed = written;
        result.replacedTitles = 0;
    }
    return result;
}
