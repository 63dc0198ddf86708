/*
 * Keeps the program's identity in one shared record; the path and executable name are worked out
 * from the running binary on each call while no override is set.
 */
#include "platform/runtime/app_info.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

struct AppInfo {
    QString title = QStringLiteral("Corvale");
    QString path;
    QString exeName;
    QString helpFile;
};

AppInfo& info()
{
    // Built on first use, so it is ready even for callers that run during static initialisation.
    static AppInfo i;
    return i;
}

// The running executable, also before the application object exists.
QFileInfo executable()
{
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath());
    // Qt needs the application object to name the file; until then Linux's link to the running
    // binary supplies it.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
}

QString withoutTrailingSeparator(QString path)
{
    // The size test spares the root: "/opt/app//" becomes "/opt/app", but "/" stays.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

} // namespace

QString AppTitle() { return info().title; }
void SetAppTitle(const QString& title) { info().title = title; }

QString AppPath()
{
    if (!info().path.isEmpty())
        return info().path;
    return withoutTrailingSeparator(executable().absolutePath());
}

void SetAppPath(const QString& path) { info().path = withoutTrailingSeparator(path); }

QString AppEXEName()
{
    if (!info().exeName.isEmpty())
        return info().exeName;
    // Drops only the last suffix: "tool.v2.bin" gives "tool.v2".
    return executable().completeBaseName();
}

void SetAppEXEName(const QString& name) { info().exeName = name; }

int AppMajor() { return 2; }
int AppMinor() { return 4; }
int AppRevision() { return 0; }

QString AppHelpFile() { return info().helpFile; }
void SetAppHelpFile(const QString& path) { info().helpFile = path; }
