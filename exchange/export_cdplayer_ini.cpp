#include "exchange/export_window.h"

#include "core/shared_state.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "platform/sys/ini.h"

void frmExport::ExportToCdPlayerIni(int32_t& lTitleCount)
{
    // Counted per run, so a second OK in the same window reports its own titles.
    m_iIniTried = 0;
    m_iIniSkipped = 0;
    int32_t failed = 0;
    const QString file = m_sCdPlayerIni;
    const bool tracksRead = ResumeNext([&] { loadTracks(false); }) == 0;
    if (!tracksRead)
        m_tracks = ExportTracks();

    // The player's file takes what it can: a value that is absent or cannot be
    // read is left out and the writer goes on; the discs not written whole
    // are reported at the end.
    for (int32_t row = 0; row < lTitleCount; ++row) {
        bool takesPart = false;
        QString section;
        ResumeNext([&] {
            const Variant titleId = field(QStringLiteral("TitleID"));
            if (CLng(field(QStringLiteral("title.idplatform"))) == AudioPlatformId && HasExportValue(titleId)) {
                section = Hex(uint32_t(CLng(titleId)));
                takesPart = true;
            }
        });
        if (takesPart) {
            if (ReadIniString(file, section, QStringLiteral("numtracks"), QStringLiteral("no")) !=
                QLatin1String("no")) {
                ++m_iIniSkipped;
            } else {
                auto write = [&](const QString& key, const std::function<QString()>& value) {
                    ResumeNext([&] {
                        const QString text = value();
                        WriteIniString(file, section, key, text);
                    });
                };
                auto column = [&](const char* name) {
                    return [this, name] {
                        const Variant v = field(QString::fromLatin1(name));
                        if (v.isNull())
                            Raise(rterr::InvalidUseOfNull);
                        return v.toString();
                    };
                };
                QString numTracks;
                ResumeNext([&] { numTracks = column("NumTracks")(); });
                write(QStringLiteral("EntryType"), [] { return QStringLiteral("1"); });
                write(QStringLiteral("artist"), column("nmvendor"));
                write(QStringLiteral("title"), column("nmcd"));
                write(QStringLiteral("numtracks"), column("NumTracks"));
                // The player reads the keys 0 to numtracks - 1, whatever the
                // stored track numbers are.
                ResumeNext([&] {
                    int32_t key = 0;
                    for (const ExportTrack& t : m_tracks.Of(CLng(field(QStringLiteral("idcd"))))) {
                        const Variant name = t.name();
                        if (!name.isNull())
                            WriteIniString(file, section, QString::number(key), name.toString());
                        ++key;
                    }
                });
                write(QStringLiteral("order"), [this] {
                    const int32_t n = CLng(field(QStringLiteral("NumTracks")));
                    QStringList numbers;
                    for (int32_t t = 0; t < n; ++t)
                        numbers << QString::number(t);
                    return numbers.join(QLatin1Char(' '));
                });
                write(QStringLiteral("numplay"), column("NumTracks"));
                // A disc counts as written when its count of tracks reads back
                // as written and its tracks could be read.
                if (numTracks.isNull() || (!tracksRead && numTracks != QLatin1String("0")) ||
                    ReadIniString(file, section, QStringLiteral("numtracks"), QStringLiteral("no")) != numTracks)
                    ++failed;
            }
            ++m_iIniTried;
        }
        ResumeNext([&] { m_rsExport->MoveNext(); });
    }

    if (m_bShowSummary) {
        MsgBox(QStringLiteral("Tried to export ") + QString::number(m_iIniTried) + QStringLiteral(" title(s) to ") +
                   Check1(3).Caption() + vbCrLf + QStringLiteral("Of those ") + QString::number(m_iIniSkipped) +
                   QStringLiteral(" were skipped because of duplicates."),
               vbInformation);
    }
    if (failed > 0) {
        MsgBox(QString::number(failed) + QStringLiteral(" title(s) could not be written completely to ") +
                   Check1(3).Caption() + QStringLiteral("."),
               vbExclamation);
    }
}
