#include "exchange/live_update.h"

#include "core/exchange_entry.h"
#include "core/shared_state.h"
#include "exchange/download_window.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/variant.h"
#include "platform/inet/inet.h"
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
const QString kIniName = QStringLiteral("CORVALE.INI");
// The update INI holds a few lines; an answer beyond this is no such file.
constexpr qint64 kIniLimit = 64 * 1024;

// A version number of the INI: a whole number from 0 to 32767; a missing key
// counts as 0, anything else as invalid.
std::optional<int> iniNumber(const IniContents& ini, const QString& section, const QString& key)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const QString text = ini.Value(section, key, QStringLiteral("0")).trimmed();
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int value = text.toInt();
    if (value > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return value;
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
    // The attribute change and the delete run apart, so a failure of the first still lets the
    // second be tried. The caller is not told when either fails.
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
    Exchange().showUpdate = [] { frmDownload::ShowUpdate(); };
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
    // The INI's own name would replace the INI while it is read.
    if (!allowed.match(name).hasMatch() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.startsWith(QLatin1Char('-')) || name.compare(kIniName, Qt::CaseInsensitive) == 0)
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
    // Schemes other than http and https end up refused here, whatever the INI came over.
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
        MsgBox(QStringLiteral("The update server's address, ") + AddressWithoutPassword(settings::UpdateServer().trimmed())
                   + QStringLiteral(", is not secure.\r\nWhat it sends can be changed on its way; only the "
                                    "updater's signature protects the program."),
               vbExclamation, kTitle);
    }
    // A login is never sent over plain http; the user hears of it once.
    bool loginTold = false;
    const auto tellOfDroppedLogin = [&loginTold](const QString& url) {
        if (loginTold || !LoginIsDropped(url))
            return;
        loginTold = true;
        MsgBox(QStringLiteral("The login in the address ") + AddressWithoutPassword(url)
                   + QStringLiteral(" is not sent, since the connection is not secure."),
               vbExclamation, kTitle);
    };
    tellOfDroppedLogin(iniUrl);
    const QString folder = GetUpdateFolder();
    if (folder.isEmpty()) {
        MsgBox(QStringLiteral("The update folder ") + settings::UpdateFolder()
                   + QStringLiteral(" cannot be made private to you, so nothing can be downloaded."),
               vbCritical, kTitle);
        return false;
    }
    const QString iniFile = folder + QLatin1Char('/') + kIniName;
    {
        frmDownload& f = Forms::Get<frmDownload>();
        f.sLocalFile = iniFile;
        f.m_sUrl = iniUrl;
    }
    removeEarlier(iniFile);
    // The window unloads itself at the end of this download.
    Forms::Get<frmDownload>().LimitNextLength(kIniLimit);
    if (!Forms::Get<frmDownload>().DownloadFile(iniUrl, iniFile, QString(), QString(), false) || s_updateCancelled)
        return false;

    const IniContents ini = IniContents::Read(iniFile);
    const QString release = QStringLiteral("LastRelease");
    const QString section = QStringLiteral("Major") + QString::number(major);
    const std::optional<int> latestMajor = iniNumber(ini, release, QStringLiteral("LatestMajor"));
    const std::optional<int> newMinor = iniNumber(ini, section, QStringLiteral("minor"));
    const std::optional<int> newRevision = iniNumber(ini, section, QStringLiteral("revision"));
    const QString updaterName = UpdaterFileName(ini.Value(section, QStringLiteral("filename"), kDefaultUpdaterName));
    const QString updaterFile = folder + QStringLiteral("/") + updaterName;
    gUpdaterPath = updaterFile;
    removeEarlier(updaterFile);
    if (!latestMajor || !newMinor || !newRevision || (!ini.HasSection(release) && !ini.HasSection(section))) {
        MsgBox(QStringLiteral("The update information from the server is invalid. Nothing to update."),
               vbExclamation, kTitle);
        return false;
    }
    const QString productInfo = ini.Value(release, QStringLiteral("ProductInfo"), settings::MakerWebsite());
    const QString newVersion = QStringLiteral("%1.%2.%3").arg(major).arg(*newMinor).arg(*newRevision);
    const QString currentVersion = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
    const QString updaterUrl = ini.Value(section, QStringLiteral("URL"),
                                         QStringLiteral("No file found!!! Server maybe down or moved!!!."));
    // What the maker signed of the updater; the hand-off checks the file against it.
    gUpdaterVersion = newVersion;
    gUpdaterManifest = QByteArray::fromBase64(ini.Value(section, QStringLiteral("manifest")).trimmed().toLatin1());
    gUpdaterSignature = QByteArray::fromBase64(ini.Value(section, QStringLiteral("signature")).trimmed().toLatin1());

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
            tellOfDroppedLogin(updaterUrl);
            removeEarlier(updaterFile);
            frmDownload& f = Forms::Get<frmDownload>();
            f.sLocalFile = updaterFile;
            f.m_sUrl = updaterUrl;
            result = f.DownloadFile(updaterUrl, updaterFile, QString(), QString(), true);
            if (s_updateCancelled)
                return false;
            if (f.EmptyAnswer())
                MsgBox(QStringLiteral("The server sent an empty file for the update, so nothing was started."),
                       vbExclamation, kTitle);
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
