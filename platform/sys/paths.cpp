#include "platform/sys/paths.h"

#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/sys/private_files.h"
#include "platform/sys/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace {

bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

ProgramLauncher& launcher()
{
    static ProgramLauncher l;
    return l;
}

QString withoutTrailingSeparator(QString path)
{
    // The length test keeps a lone separator, so the root folder does not become an empty path.
    while (path.size() > 1 && path.endsWith(kPathSeparator))
        path.chop(1);
    return path;
}

} // namespace

QString AddBackslash(const QString& path)
{
    return path.endsWith(kPathSeparator) ? path : path + kPathSeparator;
}

bool IsAbsolutePath(const QString& path)
{
    return path.startsWith(kPathSeparator);
}

QString GetWindowsDir()
{
    const QString dir = withoutTrailingSeparator(QDir::cleanPath(settings::WindowsDir()));
    // An unset or current-folder setting is refused, so nothing is created relative to where the
    // program happens to run.
    if (dir.isEmpty() || dir == QLatin1String("."))
        return QString();
    if (!QDir().mkpath(dir))
        return QString();
    return dir;
}

QString GetWindowsTempDir()
{
    const QString windows = GetWindowsDir();
    const QString temp = windows + QStringLiteral("/TEMP");
    if (!windows.isEmpty())
        QDir().mkpath(temp);
    return temp;
}

QString GetUpdateFolder()
{
    const QString dir = withoutTrailingSeparator(QDir::cleanPath(settings::UpdateFolder()));
    if (!IsAbsolutePath(dir))
        return QString();
    // Below the user's cache folder, every folder on the way must be safe too:
    // whoever may change one of them may swap the update folder.
    const QString cache = settings::CacheFolder();
    const bool below = dir.startsWith(cache + kPathSeparator);
    if (below ? !MakePrivateFolderBelow(cache, dir) : !MakePrivateFolder(dir))
        return QString();
    return dir;
}

QString GetTempDir()
{
    QString dir = qEnvironmentVariable("TMPDIR");
    if (dir.isEmpty())
        dir = QStringLiteral("/tmp");
    return AddBackslash(dir);
}

QString CreateTempFileName(const QString&, const QString&)
{
    const QString folder = GetTempDir();
    if (!FolderExists(folder))
        Raise(rterr::PathNotFound);
    QString prefix = AppEXEName().left(3);
    // The prefix must stay a single file name part; a separator in it would point into another
    // folder.
    prefix.replace(kPathSeparator, QStringLiteral("_"));
    QByteArray pattern = QFile::encodeName(folder + prefix) + "XXXXXX.tmp";
    // mkstemps fills in the X's within the pattern and creates the file, so the name is taken at
    // once. The 4 is the length of ".tmp". The empty file stays after the close.
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0)
        Raise(errno == ENOENT || errno == ENOTDIR ? rterr::PathNotFound : rterr::PathFileAccessError);
    ::close(fd);
    return QFile::decodeName(pattern);
}

Variant ShellOpenFile(const QString& path)
{
    try {
        const QFileInfo info(path);
        // With the folder there but not the file, the result is SE_ERR_FNF; with the folder
        // missing too, SE_ERR_PNF.
        if (path.isEmpty() || !info.exists())
            return Variant(int32_t(FolderExists(info.absolutePath()) ? SE_ERR_FNF : SE_ERR_PNF));
        if (!info.isReadable())
            return Variant(int32_t(SE_ERR_ACCESSDENIED));
        const ProgramLauncher& start = launcher() ? launcher() : ProgramLauncher(startDetached);
        const bool started = start(QStringLiteral("xdg-open"), {info.absoluteFilePath()}, QStringLiteral("/"));
        // Success means that xdg-open was started, not that it found a program for the file.
        return Variant(int32_t(started ? kShellOpened : SE_ERR_NOASSOC));
    } catch (const RtError& e) {
        MsgBox(QStringLiteral("Error %1: %2").arg(e.number()).arg(e.description()), vbCritical,
               QStringLiteral("Error starting file"));
        return Variant();
    }
}

bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    const ProgramLauncher& start = launcher() ? launcher() : ProgramLauncher(startDetached);
    return start(program, arguments, workingFolder);
}

// Returns the launcher replaced, so a caller can put it back. An empty one brings back
// startDetached.
ProgramLauncher SetProgramLauncher(ProgramLauncher l)
{
    ProgramLauncher previous = std::move(launcher());
    launcher() = std::move(l);
    return previous;
}
