#include "exchange/player_places.h"

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"

#include <QDir>

namespace playerplaces {

namespace {
const QString kDeluxeKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\DeluxeCD");
}

QString CdPlayerIniPath()
{
    return GetWindowsDir() + kPathSeparator + QStringLiteral("cdplayer.ini");
}

bool CdPlayerIniExists(const QString& path)
{
    return IsRegularFile(path);
}

QString DeluxeDatabasePath()
{
    QString dbq;
    if (!GetRegValue(kDeluxeKey, QStringLiteral("DBQ"), dbq))
        return {};
    // An absolute DBQ returns here, so DefaultDir is needed only for a relative one.
    if (QDir::isAbsolutePath(dbq))
        return dbq;
    QString folder;
    if (!GetRegValue(kDeluxeKey, QStringLiteral("DefaultDir"), folder))
        return {};
    return folder + kPathSeparator + dbq;
}

bool DeluxeDatabaseExists(const QString& path)
{
    return !path.isEmpty() && FileExists(path);
}

}  // namespace playerplaces
