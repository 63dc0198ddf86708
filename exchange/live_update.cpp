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

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

const QString kTitle = QStringLiteral("Live-Update");
const QString kDefaultUpdaterName = QStringLiteral("CorvaleUpdate.exe");

// A version number of the INI: a whole number from 0 to 32767; a missing key
// counts as 0, anything else as invalid.
std::optional<int> iniNumber(const QString& file, const QString& section, const QString& key)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const QString text = ReadIniString(file, section, key, QStringLiteral("0")).trimmed();
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int value = text.toInt();
    if (value > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return value;
}

// Whether the file holds a section of that name: an answer that is no INI at
// all holds none of the update's sections.
bool hasSection(const QString& file, const QString& section)
{
    const QString head = QLatin1Char('[') + section + QLatin1Char(']');
    QStringList lines;
    ResumeNext([&] { lines = ReadTextLines(file, true); });
    for (const QString& line : lines)
        if (line.trimmed().compare(head, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// An earlier file of that name goes, whatever its attributes; a link goes
// itself, its target stays untouched.
void removeEarlier(const QString& path)
{
    if (QFileInfo(path).isSymLink()) {
        QFile::remove(path);
        return;
    }
    if (!FileExists(path, vbReadOnly | vbHidden | vbSystem))
        return;
    ResumeNext([&] {
        if (GetAttr(path) != vbArchive)
            SetAttr(path, vbArchive);
    });
    ResumeNext([&] { Kill(path); });
}

QString schemeOf(const QString& url)
{
    return QUrl(url).scheme().toLower();
}

const bool registered = [] {
    Exchange().downloadUpdate = [] { return frmDownload::Update(); };
    Exchange().cancelUpdate = [] { frmDownload::CancelUpdate(); };
    Exchange().unloadDownload = [] { Forms::Unload<frmDownload>(); };
    return true;
}();

} // namespace

QString UpdateIniUrl()
{
    QString server = settings::UpdateServer().trimmed();
    if (!server.contains(QLatin1String("://")))
        server = QStringLiteral("https://") + server;
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server + QStringLiteral("/software/updates/corvale.ini");
}

QString UpdaterFileName(const QString& sIniValue)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    QString name = sIniValue;
    const qsizetype last = std::max({name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')),
                                     name.lastIndexOf(QLatin1Char(':'))});
    if (last >= 0)
        name = name.mid(last + 1);
    if (!allowed.match(name).hasMatch() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.startsWith(QLatin1Char('-')))
        return kDefaultUpdaterName;
    return name;
}

bool UpdaterUrlAllowed(const QString& updaterUrl, const QString& iniUrl)
{
    const QUrl url(updaterUrl.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && schemeOf(iniUrl) == QLatin1String("http");
}

bool frmDownload::Update()
{
    (void)registered;
    s_updateCancelled = false;
    const int major = AppMajor();
    const int minor = AppMinor();
    const int revision = AppRevision();

    const QString iniUrl = UpdateIniUrl();
    if (schemeOf(iniUrl) != QLatin1String("https")) {
        MsgBox(QStringLiteral("The update server's address, ") + settings::UpdateServer().trimmed()
                   + QStringLiteral(", is not secure.\r\nWhat it sends can be changed on its way; only the "
                                    "updater's signature protects the program."),
               vbExclamation, kTitle);
    }
    const QString folder = GetUpdateFolder();
    if (folder.isEmpty()) {
        MsgBox(QStringLiteral("The update folder ") + settings::UpdateFolder()
                   + QStringLiteral(" cannot be made private to you, so nothing can be downloaded."),
               vbCritical, kTitle);
        return false;
    }
    const QString iniFile = folder + QStringLiteral("/CORVALE.INI");
    {
        frmDownload& f = Forms::Get<frmDownload>();
        f.sLocalFile = iniFile;
        f.m_sUrl = iniUrl;
    }
    removeEarlier(iniFile);
    // The window unloads itself at the end of this download.
    if (!Forms::Get<frmDownload>().DownloadFile(iniUrl, iniFile, QString(), QString(), false) || s_updateCancelled)
        return false;

    const QString release = QStringLiteral("LastRelease");
    const QString section = QStringLiteral("Major") + QString::number(major);
    const std::optional<int> latestMajor = iniNumber(iniFile, release, QStringLiteral("LatestMajor"));
    const std::optional<int> newMinor = iniNumber(iniFile, section, QStringLiteral("minor"));
    const std::optional<int> newRevision = iniNumber(iniFile, section, QStringLiteral("revision"));
    const QString updaterName = UpdaterFileName(
        ReadIniString(iniFile, section, QStringLiteral("filename"), kDefaultUpdaterName));
    const QString updaterFile = folder + QStringLiteral("/") + updaterName;
    gUpdaterPath = updaterFile;
    removeEarlier(updaterFile);
    if (!latestMajor || !newMinor || !newRevision || (!hasSection(iniFile, release) && !hasSection(iniFile, section))) {
        MsgBox(QStringLiteral("The update information from the server is invalid. Nothing to update."),
               vbExclamation, kTitle);
        return false;
    }
    const QString productInfo = ReadIniString(iniFile, release, QStringLiteral("ProductInfo"), settings::MakerWebsite());
    const QString newVersion = QStringLiteral("%1.%2.%3").arg(major).arg(*newMinor).arg(*newRevision);
    const QString currentVersion = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
    const QString updaterUrl = ReadIniString(iniFile, section, QStringLiteral("URL"),
                                             QStringLiteral("No file found!!! Server maybe down or moved!!!."));

    bool result = false;
    const bool newer = minor < *newMinor || (minor == *newMinor && revision < *newRevision);
    if (newer && !UpdaterUrlAllowed(updaterUrl, iniUrl)) {
        MsgBox(QStringLiteral("The update server named no valid address for the update."), vbExclamation, kTitle);
    } else if (newer) {
        const int answer = MsgBox(QStringLiteral("Update Corvale from version ") + currentVersion + QStringLiteral(" to ")
                                      + newVersion + QStringLiteral("?"),
                                  vbYesNoCancel | vbQuestion, QStringLiteral("Proceed with Live-Update?"));
        // A close while the question was open ends the update here.
        if (s_updateCancelled)
            return false;
        if (answer == vbYes) {
            removeEarlier(updaterFile);
            frmDownload& f = Forms::Get<frmDownload>();
            f.sLocalFile = updaterFile;
            f.m_sUrl = updaterUrl;
            result = f.DownloadFile(updaterUrl, updaterFile, QString(), QString(), true);
            if (s_updateCancelled)
                return false;
        } else {
            MsgBox(QStringLiteral("User doesn't want to update Corvale."), vbOKOnly, kTitle);
        }
    } else {
        MsgBox(QStringLiteral("You allready have the latest version of release ") + QString::number(major)
                   + QStringLiteral(". Nothing to update."),
               vbInformation, kTitle);
    }
    if (*latestMajor > major)
        MsgBox(QStringLiteral("Version ") + QString::number(*latestMajor)
                   + QStringLiteral(" has been released. You can download it manually from our website at:\r\n")
                   + productInfo,
               vbInformation, kTitle);
    return result;
}
