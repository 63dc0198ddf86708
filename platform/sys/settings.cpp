#include "platform/sys/settings.h"

#include "platform/runtime/codepage.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <sys/stat.h>

namespace settings {
namespace {

// A relative path in the variable is ignored like an empty one. cleanPath drops a trailing
// separator, so XDG_CACHE_HOME "/tmp/c/" gives "/tmp/c" and the update folder
// "/tmp/c/corvale/update".
QString xdgFolder(const char* variable, const char* fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback));
}

// Folder defaults are worked out at each call and so follow the environment; an unknown name falls
// through to the empty text.
QString defaultOf(const QString& name)
{
    if (name == QLatin1String("DatabasePassword")) return QString::fromLatin1(kDefaultDatabasePassword);
    if (name == QLatin1String("UpdateServer")) return QString::fromLatin1(kDefaultUpdateServer);
    if (name == QLatin1String("MakerWebsite")) return QString::fromLatin1(kDefaultMakerWebsite);
    if (name == QLatin1String("MakerEmail")) return QString::fromLatin1(kDefaultMakerEmail);
    if (name == QLatin1String("UpdaterPublisher")) return QString::fromLatin1(kDefaultUpdaterPublisher);
    if (name == QLatin1String("UpdaterPublicKey")) return QString();
    if (name == QLatin1String("CodePage")) return QString::fromLatin1(kDefaultCodePage);
    if (name == QLatin1String("WindowsDir"))
        return xdgFolder("XDG_DATA_HOME", ".local/share") + QStringLiteral("/corvale/windows");
    if (name == QLatin1String("UpdateFolder"))
        return xdgFolder("XDG_CACHE_HOME", ".cache") + QStringLiteral("/corvale/update");
    if (name == QLatin1String("RegistryStore"))
        return Folder() + QStringLiteral("/registry.ini");
    return QString();
}

// The folder holds the password, so only its owner may enter it.
void makePrivateFolder()
{
    const QString folder = Folder();
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

} // namespace

QString Folder()
{
    return xdgFolder("XDG_CONFIG_HOME", ".config") + QStringLiteral("/corvale");
}

QString FilePath()
{
    return Folder() + QStringLiteral("/corvale.conf");
}

QString Value(const QString& name)
{
    const QString def = defaultOf(name);
    // Without a file the default is final, and no QSettings object is made for a mere read.
    if (!QFile::exists(FilePath()))
        return def;
    QSettings store(FilePath(), QSettings::IniFormat);
    return store.value(name, def).toString();
}

void SetValue(const QString& name, const QString& value)
{
    // Comes first, so that the folder is already closed to others while the file is being written.
    makePrivateFolder();
    {
        // The block ends the QSettings object, and with it any writing, before the mode is set; a
        // file written afterwards could carry another mode.
        QSettings store(FilePath(), QSettings::IniFormat);
        store.setValue(name, value);
        store.sync();
    }
    ::chmod(QFile::encodeName(FilePath()).constData(), 0600);
    // The runtime does not read the file for itself, so the new code page has to be handed to it.
    if (name == QLatin1String("CodePage"))
        SetCurrentCodePage(value);
}

void Reset(const QString& name)
{
    // With no file there is nothing to remove, and none is created just to say so.
    if (!QFile::exists(FilePath()))
        return;
    {
        QSettings store(FilePath(), QSettings::IniFormat);
        store.remove(name);
        store.sync();
    }
    ::chmod(QFile::encodeName(FilePath()).constData(), 0600);
    if (name == QLatin1String("CodePage"))
        SetCurrentCodePage(QString());
}

void ApplyCodePage()
{
    SetCurrentCodePage(CodePage());
}

QString DatabasePassword() { return Value(QStringLiteral("DatabasePassword")); }
QString UpdateServer() { return Value(QStringLiteral("UpdateServer")); }
QString MakerWebsite() { return Value(QStringLiteral("MakerWebsite")); }
QString MakerEmail() { return Value(QStringLiteral("MakerEmail")); }
QString UpdaterPublisher() { return Value(QStringLiteral("UpdaterPublisher")); }
QString UpdaterPublicKey() { return Value(QStringLiteral("UpdaterPublicKey")); }
QString WindowsDir() { return Value(QStringLiteral("WindowsDir")); }
QString UpdateFolder() { return Value(QStringLiteral("UpdateFolder")); }
QString CacheFolder() { return xdgFolder("XDG_CACHE_HOME", ".cache"); }
QString RegistryStore() { return Value(QStringLiteral("RegistryStore")); }
QString CodePage() { return Value(QStringLiteral("CodePage")); }

} // namespace settings
