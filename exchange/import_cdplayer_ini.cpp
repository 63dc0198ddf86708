#include "exchange/import_window.h"

#include "core/shared_state.h"
#include "platform/runtime/dialogs.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"

#include <cmath>
#include <optional>

namespace {

constexpr int kMaxSections = 1000;

// The disc sections of the file, in file order: lines that begin with "["
// other than "[CDDB]" exactly; the name is the line without its first and
// last character. At most kMaxSections.
QStringList DiscSections(const QString& path)
{
    QStringList sections;
    for (const QString& line : ReadTextLines(path)) {
        if (!line.startsWith(QLatin1Char('[')) || line == QLatin1String("[CDDB]"))
            continue;
        if (sections.size() == kMaxSections)
            break;
        sections << (line.size() >= 2 ? line.mid(1, line.size() - 2) : QString());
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
        const QString numTracks = ReadIniString(file, section, QStringLiteral("numtracks"));
        const auto writeTracks = [&](int32_t idcd) {
            const double count = std::floor(Val(ReadIniString(file, section, QStringLiteral("numtracks"),
                                                              QStringLiteral("1"))));
            dao::RecordsetPtr tracks = gDatabase->OpenRecordset(
                QStringLiteral("select * from Tracks where idcd = %1").arg(idcd), dao::dbOpenDynaset);
            for (int t = 0; t < count && t < 256; ++t) {
                tracks->AddNew();
                tracks->Fields(QStringLiteral("idcd")) = Variant(idcd);
                tracks->Fields(QStringLiteral("TrackID")) = Variant(int16_t(t));
                tracks->Fields(QStringLiteral("TrackName")) = Variant(ReadIniString(
                    file, section, QString::number(t), QStringLiteral("Track ") + QString::number(t + 1)));
                tracks->Update();
            }
        };

        std::optional<int16_t> idVendor;
        std::optional<int32_t> added;   // the title this disc added
        try {
            const QString artist = ReadIniString(file, section, QStringLiteral("artist"));
            dao::RecordsetPtr vendors = gDatabase->OpenRecordset(
                QStringLiteral("select * from vendor where idplatform = 1 and nmvendor = ") + importing::SqlText(artist),
                dao::dbOpenDynaset);
            if (!(vendors->Eof() && vendors->Bof())) {
                vendors->MoveLast();
                idVendor = CInt(vendors->Fields(QStringLiteral("idvendor")).Value());
            } else {
                dao::RecordsetPtr table = gDatabase->OpenRecordset(QStringLiteral("vendor"), dao::dbOpenDynaset);
                table->AddNew();
                table->Fields(QStringLiteral("idplatform")) = Variant(AudioPlatformId);
                table->Fields(QStringLiteral("nmvendor")) = Variant(artist);
                const Variant newId = table->Fields(QStringLiteral("idvendor")).Value();
                try {
                    table->Update();
                } catch (...) {
                    ResumeNext([&] { table->CancelUpdate(); });
                    throw;
                }
                idVendor = CInt(newId);
            }

            dao::RecordsetPtr titles = gDatabase->OpenRecordset(QStringLiteral("title"), dao::dbOpenDynaset);
            titles->AddNew();
            int32_t idcd = 0;
            try {
                titles->Fields(QStringLiteral("nmcd")) = Variant(title);
                titles->Fields(QStringLiteral("nrcds")) = Variant(uint8_t(1));
                titles->Fields(QStringLiteral("idvendor")) = Variant(*idVendor);
                titles->Fields(QStringLiteral("idplatform")) = Variant(AudioPlatformId);
                titles->Fields(QStringLiteral("idtype")) = Variant(idType);
                titles->Fields(QStringLiteral("idspecific")) = Variant(idSpecific);
                titles->Fields(QStringLiteral("idmediatype")) = Variant(DefaultMediatypeId);
                titles->Fields(QStringLiteral("TitleID")) = Variant(DiscIdOf(section));
                titles->Fields(QStringLiteral("NumTracks")) = Variant(numTracks);
                const QString today = importing::TodayText();
                titles->Fields(QStringLiteral("created")) = Variant(today);
                titles->Fields(QStringLiteral("modified")) = Variant(today);
                idcd = titles->Fields(QStringLiteral("idcd")).Value().toLong();
                titles->Update();
            } catch (...) {
                ResumeNext([&] { titles->CancelUpdate(); });
                throw;
            }
            added = idcd;
            writeTracks(idcd);
            continue;
        } catch (const std::exception&) {
        }

        // The disc could not be added: overwrite the title that holds its
        // id, or count it as gone wrong.
        bool overwritten = false;
        if (m_bOverwrite && idVendor) {
            overwritten = ResumeNext([&] {
                const int32_t discId = DiscIdOf(section);
                dao::RecordsetPtr rs = gDatabase->OpenRecordset(
                    QStringLiteral("select * from title where TitleID = %1").arg(discId), dao::dbOpenDynaset);
                const int32_t idcd = rs->Fields(QStringLiteral("idcd")).Value().toLong();   // 3021 when none
                rs->Edit();
                try {
                    rs->Fields(QStringLiteral("nmcd")) = Variant(title);
                    rs->Fields(QStringLiteral("nrcds")) = Variant(uint8_t(1));
                    rs->Fields(QStringLiteral("idvendor")) = Variant(*idVendor);
                    rs->Fields(QStringLiteral("idplatform")) = Variant(AudioPlatformId);
                    rs->Fields(QStringLiteral("idtype")) = Variant(idType);
                    rs->Fields(QStringLiteral("idspecific")) = Variant(idSpecific);
                    rs->Fields(QStringLiteral("idmediatype")) = Variant(DefaultMediatypeId);
                    rs->Fields(QStringLiteral("TitleID")) = Variant(discId);
                    rs->Fields(QStringLiteral("NumTracks")) = Variant(numTracks);
                    rs->Fields(QStringLiteral("modified")) = Variant(importing::TodayText());
                    rs->Update();
                } catch (...) {
                    ResumeNext([&] { rs->CancelUpdate(); });
                    throw;
                }
                gDatabase->Execute(QStringLiteral("Delete from Tracks where idcd = %1").arg(idcd));
                writeTracks(idcd);
            }) == 0;
        }
        if (overwritten)
            continue;
        // A title this disc added but could not complete goes again.
        if (added)
            importing::RemoveTitle(*added);
        if (m_bWarn)
            MsgBox(QStringLiteral("The cd with title '") + title +
                       QStringLiteral("' cannot be added and will be skipped.\r\rMost likely reason is that it allready "
                                      "existed in Corvale's Database."),
                   vbExclamation, QStringLiteral("Importing from ") + caption);
        ++m_lIniFailed;
    }
}
