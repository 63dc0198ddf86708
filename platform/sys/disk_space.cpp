/*
 * Climbs from a path to its nearest existing ancestor and asks statvfs there, so a file not yet
 * created still gets an answer.
 */
#include "platform/sys/disk_space.h"

#include <QDir>
#include <QFileInfo>

#include <sys/statvfs.h>

double DiskFreeBytes(const QString& path)
{
    if (path.isEmpty())
        return 0;
    QString probe = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo::exists(probe)) {
        const QString up = QFileInfo(probe).path();
        // The root is its own parent.
        if (up == probe)
            return 0;
        probe = up;
    }
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(probe).constData(), &info) != 0)
        return 0;
    return double(info.f_bavail) * double(info.f_frsize);
}
