/*
 * Lets mkstemps choose and create the file in one step, so that no other program can take the name
 * in between.
 */
#include "platform/sys/temp_file_name.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

QString GetTempFileName(const QString& folder, const QString& prefix)
{
    const QString dir = folder.isEmpty() ? QDir::currentPath() : folder;
    if (!FolderExists(dir))
        Raise(rterr::PathNotFound);
    // "a/bcd" is cut to "a/b" and becomes "a_b", so the prefix cannot lead into a sub-folder.
    QString start = prefix.left(3);
    start.replace(kPathSeparator, QStringLiteral("_"));
    QByteArray pattern = QFile::encodeName(AddBackslash(dir) + start) + "XXXXXX.tmp";
    // 4 is the length of ".tmp"; the six X's before it are overwritten in place, so pattern then
    // holds the real name.
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0)
        Raise(errno == ENOENT || errno == ENOTDIR ? rterr::PathNotFound : rterr::PathFileAccessError);
    ::close(fd);
    return QFile::decodeName(pattern);
}
