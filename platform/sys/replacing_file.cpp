#include "platform/sys/replacing_file.h"

#include "platform/runtime/error.h"
#include "platform/sys/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> gRefuseUnnamed{false};

[[noreturn]] void raiseErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR: Raise(rterr::PathNotFound);
    case EACCES:
    case EPERM:
    case EROFS: Raise(rterr::PermissionDenied);
    case ENOSPC:
    case EDQUOT: Raise(rterr::DiskFull);
    default: Raise(rterr::PathFileAccessError);
    }
}

// The permissions a plain new file would get under the process's umask.
mode_t plainFileMode()
{
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                mask = mode_t(std::strtol(line.mid(6).trimmed().constData(), nullptr, 8));
                break;
            }
        }
    }
    return 0666 & ~mask;
}

QByteArray partNameFor(const QByteArray& target)
{
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%d-%08x.part", int(::getpid()), unsigned(QRandomGenerator::global()->generate()));
    return target + suffix;
}

bool processIsGone(qint64 pid)
{
    return pid > 0 && pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Parts of this target whose writer died before it could remove them.
void removeDeadParts(const QFileInfo& target)
{
    static const QRegularExpression tail(QStringLiteral("^\\.(\\d+)-[0-9a-f]{8}\\.part$"));
    const QString name = target.fileName();
    const QDir folder = target.absoluteDir();
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!entry.startsWith(name))
            continue;
        const QRegularExpressionMatch m = tail.match(QStringView(entry).mid(name.size()));
        if (m.hasMatch() && processIsGone(m.captured(1).toLongLong()))
            ::unlink(QFile::encodeName(folder.filePath(entry)).constData());
    }
}

// A folder's entries on the disk, so a renamed or linked file stays where
// it was put. The file itself is already in place: an error here is moot.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

namespace replacing_file_testing {
void RefuseUnnamed(bool refuse)
{
    gRefuseUnnamed = refuse;
}
} // namespace replacing_file_testing

ReplacingFile::~ReplacingFile()
{
    discard();
}

void ReplacingFile::Open(const QString& path, int permissions)
{
    discard();
    const QFileInfo given(path);
    const QFileInfo target(given.isSymLink() && given.exists() ? given.canonicalFilePath() : path);
    if (target.isDir() || (target.exists() && IsReadOnlyAttr(target.filePath())))
        Raise(rterr::PathFileAccessError);
    if (!FolderExists(target.absolutePath()))
        Raise(rterr::PathNotFound);
    removeDeadParts(target);

    const QByteArray folder = QFile::encodeName(target.absolutePath());
    if (!gRefuseUnnamed) {
        fd_ = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            raiseErrno(errno);
    }
    if (fd_ < 0) {
        const QByteArray base = QFile::encodeName(target.absoluteFilePath());
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            const QByteArray name = partNameFor(base);
            fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd_ >= 0)
                partName_ = name;
            else if (errno != EEXIST)
                raiseErrno(errno);
        }
        if (fd_ < 0)
            Raise(rterr::PathFileAccessError);
    }
    target_ = target.absoluteFilePath();
    permissions_ = permissions;
}

void ReplacingFile::Write(const char* data, qsizetype left)
{
    if (fd_ < 0)
        Raise(rterr::BadFileMode);
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raiseErrno(errno);
        }
        data += n;
        left -= n;
    }
}

void ReplacingFile::Commit()
{
    if (fd_ < 0)
        Raise(rterr::BadFileMode);
    try {
        const mode_t mode = permissions_ == PlainPermissions ? plainFileMode() : mode_t(permissions_);
        if (::fchmod(fd_, mode) != 0 || ::fdatasync(fd_) != 0)
            raiseErrno(errno);
        if (partName_.isEmpty()) {
            linkOverTarget();
        } else {
            if (::rename(partName_.constData(), QFile::encodeName(target_).constData()) != 0)
                raiseErrno(errno);
            partName_.clear();
        }
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            raiseErrno(errno);
        syncFolder(QFileInfo(target_).absolutePath());
    } catch (...) {
        discard();
        throw;
    }
}

// A file without a name gets one by a link; a link cannot take an existing
// name, so over an existing target it is linked beside it and renamed over.
void ReplacingFile::linkOverTarget()
{
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    const QByteArray target = QFile::encodeName(target_);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0)
        return;
    if (errno != EEXIST)
        raiseErrno(errno);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = partNameFor(target);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            raiseErrno(errno);
        }
        if (::rename(name.constData(), target.constData()) != 0) {
            const int err = errno;
            ::unlink(name.constData());
            raiseErrno(err);
        }
        return;
    }
    Raise(rterr::PathFileAccessError);
}

void ReplacingFile::Abandon()
{
    discard();
}

void ReplacingFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!partName_.isEmpty()) {
        ::unlink(partName_.constData());
        partName_.clear();
    }
}
