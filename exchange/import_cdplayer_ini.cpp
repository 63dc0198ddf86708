#include "exchange/import_window.h"

#include "core/shared_state.h"
#include "exchange/disc_titles.h"
#include "exchange/import_numbers.h"
#include "platform/dao/transaction.h"
#include "platform/runtime/dialogs.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"

#include <functional>
#include <optional>

namespace {

// The disc sections of the file, in file order: lines that, trimmed, are
// "[name]", other than "[CDDB]" exactly. Lines without the closing
// bracket name no section.
QStringList DiscSections(const QString& path)
{
    QStringList sections;
    for (const QString& raw : ReadTextLines(path)) {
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

void frmImport::ImportFromCdPlayerIni()
{
    const QString file = m_sCdPlayerIni;
    QStringList sections;
    // A file that cannot be read adds nothing.
    if (ResumeNext([&] { sections = DiscSections(file); }) != 0)
        return;
    m_lIniTried += int32_t(sections.size());

    const int32_t idType = cmbDefType.ListIndex() >= 0 ? cmbDefType.ItemData(cmbDefType.ListIndex()) : 0;
    const int32_t idSpecific =
        cmbDefSpecific.ListIndex() >= 0 ? cmbDefSpecific.ItemData(cmbDefSpecific.ListIndex()) : 0;
    const QString caption = Check1(0).Caption();

    for (const QString& section : sections) {
        const QString title = ReadIniString(file, section, QStringLiteral("title"));
        std::optional<int32_t> idVendor;
        std::optional<int32_t> count;   // the track rows the disc has
        std::optional<int32_t> discId;

        // The track rows of the disc, numbered from 0.
        const auto writeTracks = [&](int32_t idcd) {
            dao::RecordsetPtr tracks = gDatabase->OpenRecordset(
                QStringLiteral("select * from Tracks where idcd = ?"), dao::Params{Variant(idcd)}, dao::dbOpenDynaset);
            for (int32_t t = 0; t < *count; ++t) {
                tracks->AddNew();
                tracks->Fields(QStringLiteral("idcd")) = Variant(idcd);
                tracks->Fields(QStringLiteral("TrackID")) = Variant(int16_t(t));
                tracks->Fields(QStringLiteral("TrackName")) = Variant(ReadIniString(
                    file, section, QString::number(t), QStringLiteral("Track ") + QString::number(t + 1)));
                tracks->Update();
            }
        };
        const auto discTitle = [&] {
            importing::DiscTitle d;
            d.name = Variant(title);
            d.vendor = *idVendor;
            d.type = idType;
            d.specific = idSpecific;
            d.titleId = Variant(*discId);
            d.tracks = *count;
            return d;
        };

        try {
            idVendor = importing::AudioVendorId(*gDatabase, ReadIniString(file, section, QStringLiteral("artist")));
            count = importing::StrictInteger(ReadIniString(file, section, QStringLiteral("numtracks")), 0, 255);
            discId = DiscIdOf(section);
            dao::Transaction change(*gDatabase);
            writeTracks(importing::AddDiscTitle(*gDatabase, discTitle()));
            change.Commit();
            continue;
        } catch (const std::exception&) {
        }

        // The disc could not be added: overwrite the title that holds its
        // id, or count it as gone wrong.
        bool overwritten = false;
        if (m_bOverwrite && idVendor && count && discId) {
            overwritten = ResumeNext([&] {
                dao::Transaction change(*gDatabase);
                writeTracks(importing::OverwriteDiscTitle(*gDatabase, discTitle()));
                change.Commit();
            }) == 0;
        }
        if (overwritten)
            continue;
        if (m_bWarn)
            MsgBox(QStringLiteral("The cd with title '") + title +
                       QStringLiteral("' cannot be added and will be skipped.\r\rMost likely reason is that it allready "
                                      "existed in Corvale's Database."),
                   vbExclamation, QStringLiteral("Importing from ") + caption);
        ++m_lIniFailed;
    }
}
