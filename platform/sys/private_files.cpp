#include "platform/sys/private_files.h"

#include "platform/runtime/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void raiseFor(int err)
{
    switch (err) {
    case EEXIST: Raise(rterr::FileAlreadyExists);
    case ENOENT: Raise(rterr::FileNotFound);
    case ENOTDIR: Raise(rterr::PathNotFound);
    case EACCES:
    case EPERM:
    case EROFS: Raise(rterr::PermissionDenied);
    case ENOSPC: Raise(rterr::DiskFull);
    default: Raise(rterr::PathFileAccessError);
    }
}

} // namespace

bool MakePrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ::mkdir(native.constData(), 0700);
    }
    struct stat st;
    // The results of mkdir need no check of their own, since a folder that is still missing fails
    // here. lstat looks at a link itself, not at its target, so a link to a folder is refused.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

bool MakePrivateFolderBelow(const QString& base, const QString& path)
{
    const QString root = QDir::cleanPath(base);
    const QString target = QDir::cleanPath(path);
    if (root.isEmpty() || !target.startsWith(root + QLatin1Char('/')))
        return false;
    const QStringList steps = target.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The base, then each folder below it down to the target's parent.
    QString folder = root;
    for (qsizetype i = -1; i + 1 < steps.size(); ++i) {
        if (i >= 0)
            folder += QLatin1Char('/') + steps[i];
        const QByteArray native = QFile::encodeName(folder);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat st;
        if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            return false;
        if ((st.st_mode & 022) != 0 && ::chmod(native.constData(), st.st_mode & 07755) != 0)
            return false;
    }
    return MakePrivateFolder(target);
}

bool IsOwnFolder(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

PrivateFile::~PrivateFile()
{
    // A destructor must not raise, so a failing close goes unreported here; call Close() to learn
    // of it.
    if (fd_ >= 0)
        ::close(fd_);
}

void PrivateFile::Create(const QString& path)
{
    Close();
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0)
        raiseFor(errno);
}

void PrivateFile::OpenExisting(const QString& path)
{
    Close();
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    // ELOOP is what O_NOFOLLOW gives for a link; as EACCES it raises PermissionDenied instead of
    // the default error.
    if (fd_ < 0)
        raiseFor(errno == ELOOP ? EACCES : errno);
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        Raise(rterr::PathFileAccessError);
    }
}

void PrivateFile::WriteAt(qint64 offset, const QByteArray& bytes)
{
    if (fd_ < 0)
        Raise(rterr::BadFileMode);
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    // pwrite may take only part: of 10 bytes for offset 100, 4 written leave 6 for offset 104.
    while (left > 0) {
        const ssize_t n = ::pwrite(fd_, data, size_t(left), off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raiseFor(errno);
        }
        data += n;
        left -= n;
        offset += n;
    }
}

void PrivateFile::Close()
{
    if (fd_ < 0)
        return;
    const int r = ::close(fd_);
    // Cleared before any error is raised, or the destructor would close the same number a second
    // time.
    fd_ = -1;
    if (r != 0)
        raiseFor(errno);
}
