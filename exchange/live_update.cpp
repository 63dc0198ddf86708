#include "exchange/live_update.h"

#include "core/exchange_entry.h"
#include "core/shared_state.h"
#include "exchange/download_window.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/variant.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings.h"

#include <cstdint>
#include <limits>

namespace {

const QString kTitle = QStringLiteral("Live-Update");
constexpr int kAnyFile = vbReadOnly | vbHidden | vbSystem;

// A version number of the INI; one that is no 16-bit integer counts as 0.
int16_t iniNumber(const QString& file, const QString& section, const QString& key)
{
    const double v = Val(ReadIniString(file, section, key, QStringLiteral("0")));
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        return 0;
    return CInt(Variant(v));
}

// An earlier file of that name goes, whatever its attributes.
void removeEarlier(const QString& path)
{
    if (!FileExists(path, kAnyFile))
        return;
    ResumeNext([&] {
        if (GetAttr(path) != vbArchive)
            SetAttr(path, vbArchive);
    });
    ResumeNext([&] { Kill(path); });
}

const bool registered = [] {
    Exchange().downloadUpdate = [] { return frmDownload::Update(); };
    return true;
}();

} // namespace

QString UpdateIniUrl()
{
    QString server = settings::UpdateServer().trimmed();
    if (!server.contains(QLatin1String("://")))
        server = QStringLiteral("http://") + server;
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server + QStringLiteral("/software/updates/corvale.ini");
}

QString UpdaterFileName(const QString& sIniValue)
{
    QString name = sIniValue;
    const qsizetype last = std::max({name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')),
                                     name.lastIndexOf(QLatin1Char(':'))});
    if (last >= 0)
        name = name.mid(last + 1);
    if (name.isEmpty())
        return QStringLiteral("CorvaleUpdate.exe");
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        return {};
    return name;
}

bool frmDownload::Update()
{
    (void)registered;
    const int major = AppMajor();
    const int minor = AppMinor();
    const int revision = AppRevision();

    const QString iniFile = GetWindowsTempDir() + QStringLiteral("/CORVALE.INI");
    const QString iniUrl = UpdateIniUrl();
    {
        frmDownload& f = Forms::Get<frmDownload>();
        f.sLocalFile = iniFile;
        f.m_sUrl = iniUrl;
    }
    removeEarlier(iniFile);
    // The window unloads itself at the end of this download.
    if (!Forms::Get<frmDownload>().DownloadFile(iniUrl, iniFile, QString(), QString(), false))
        return false;

    const QString release = QStringLiteral("LastRelease");
    const int16_t latestMajor = iniNumber(iniFile, release, QStringLiteral("LatestMajor"));
    const QString productInfo = ReadIniString(iniFile, release, QStringLiteral("ProductInfo"), settings::MakerWebsite());
    const QString section = QStringLiteral("Major") + QString::number(major);
    const int16_t newMinor = iniNumber(iniFile, section, QStringLiteral("minor"));
    const int16_t newRevision = iniNumber(iniFile, section, QStringLiteral("revision"));
    const QString newVersion = QStringLiteral("%1.%2.%3").arg(major).arg(newMinor).arg(newRevision);
    const QString currentVersion = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
    const QString updaterUrl = ReadIniString(iniFile, section, QStringLiteral("URL"),
                                             QStringLiteral("No file found!!! Server maybe down or moved!!!."));
    const QString updaterName = UpdaterFileName(
        ReadIniString(iniFile, section, QStringLiteral("filename"), QStringLiteral("CorvaleUpdate.exe")));
    const QString updaterFile = GetWindowsTempDir() + QStringLiteral("/") + updaterName;
    // An invalid name leaves no path: nothing may be taken from outside the folder.
    gUpdaterPath = updaterName.isEmpty() ? QString() : updaterFile;
    if (!updaterName.isEmpty())
        removeEarlier(updaterFile);

    bool result = false;
    const bool newer = minor < newMinor || (minor == newMinor && revision < newRevision);
    if (newer && updaterName.isEmpty()) {
        MsgBox(QStringLiteral("The update server named no valid file for the update."), vbExclamation, kTitle);
    } else if (newer) {
        const int answer = MsgBox(QStringLiteral("Update Corvale from version ") + currentVersion + QStringLiteral(" to ")
                                      + newVersion + QStringLiteral("?"),
                                  vbYesNoCancel | vbQuestion, QStringLiteral("Proceed with Live-Update?"));
        if (answer == vbYes) {
            removeEarlier(updaterFile);
            frmDownload& f = Forms::Get<frmDownload>();
            f.sLocalFile = updaterFile;
            f.m_sUrl = updaterUrl;
            result = f.DownloadFile(updaterUrl, updaterFile, QString(), QString(), true);
        } else {
            MsgBox(QStringLiteral("User doesn't want to update Corvale."), vbOKOnly, kTitle);
        }
    } else {
        MsgBox(QStringLiteral("You allready have the latest version of release ") + QString::number(major)
                   + QStringLiteral(". Nothing to update."),
               vbInformation, kTitle);
    }
    if (latestMajor > major)
        MsgBox(QStringLiteral("Version ") + QString::number(latestMajor)
                   + QStringLiteral(" has been released. You can download it manually from our website at:\r\n")
                   + productInfo,
               vbInformation, kTitle);
    return result;
}
