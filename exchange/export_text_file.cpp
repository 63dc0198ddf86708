/*
 * Writes a text file under a temporary name and renames it over the target at the end. Open must
 * succeed before lines can be written; they gather in pending_ as text and are encoded and written
 * in large pieces. fd_ and tempName_ together tell what is still to be cleaned up, and discard,
 * shared by Open, Close, Abandon and the destructor, goes by them. System errors on the temporary
 * file are turned into runtime errors by raiseErrno.
 */
#include "exchange/export_text_file.h"

#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/sys/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Counted in characters of pending_, before encoding. It is a threshold and not a limit, as the
// line that crosses it is added whole first.
constexpr qsizetype kFlushChars = 64 * 1024;

[[noreturn]] void raiseErrno(int err)
{
    // The cases have no break because Raise does not return.
    switch (err) {
    case ENOENT:
    case ENOTDIR: Raise(rterr::PathNotFound);
    case EACCES:
    case EPERM:
    case EROFS: Raise(rterr::PermissionDenied);
    case ENOSPC: Raise(rterr::DiskFull);
    default: Raise(rterr::PathFileAccessError);
    }
}

// The permissions a plain new file would get under the process's umask.
mode_t plainFileMode()
{
    mode_t mask = 022;
    // Read from /proc because umask() can report the mask only by setting a new one, which would
    // change it for the whole process for a moment.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                // "Umask:" is six characters long and the value is octal: 0027 gives 0666 & ~0027
                // = 0640. Without such a line the default 022 gives 0644.
                mask = mode_t(std::strtol(line.mid(6).trimmed().constData(), nullptr, 8));
                break;
            }
        }
    }
    return 0666 & ~mask;
}

} // namespace

ExportTextFile::~ExportTextFile()
{
    discard();
}

void ExportTextFile::Open(const QString& path)
{
    // Opening again while a file is unfinished gives that one up first.
    discard();
    // A link keeps pointing where it did: the file it names is replaced.
    const QFileInfo given(path);
    // A link whose target is missing fails exists(), so then the path of the link itself is used.
    const QFileInfo target(given.isSymLink() && given.exists() ? given.canonicalFilePath() : path);
    if (target.isDir() || (target.exists() && IsReadOnlyAttr(target.filePath())))
        Raise(rterr::PathFileAccessError);
    if (!FolderExists(target.absolutePath()))
        Raise(rterr::PathNotFound);

    // A fresh name beside the target, created only if nobody holds it.
    const QByteArray base = QFile::encodeName(target.absoluteFilePath());
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%d-%08x.part", int(::getpid()), unsigned(QRandomGenerator::global()->generate()));
        const QByteArray name = base + suffix;
        // O_EXCL makes the call fail with EEXIST if the name is taken, and just that error leads
        // to another try. The file stays private with mode 0600 until Close. It lies in the
        // target's folder because rename cannot move a file to another file system.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fd_ = fd;
            tempName_ = name;
        } else if (errno != EEXIST) {
            raiseErrno(errno);
        }
    }
    if (fd_ < 0)
        Raise(rterr::PathFileAccessError);
    path_ = target.absoluteFilePath();
    // One code page for the whole file, read once rather than at every flush.
    codePage_ = settings::CodePage();
    pending_.clear();
}

void ExportTextFile::WriteLine(const QString& line)
{
    if (fd_ < 0)
        Raise(rterr::BadFileMode);
    pending_ += line;
    pending_ += QLatin1String("\r\n");
    if (pending_.size() >= kFlushChars)
        flush();
}

void ExportTextFile::WriteLine(std::initializer_list<QStringView> parts)
{
    if (fd_ < 0)
        Raise(rterr::BadFileMode);
    for (QStringView part : parts)
        pending_ += part;
    pending_ += QLatin1String("\r\n");
    if (pending_.size() >= kFlushChars)
        flush();
}

void ExportTextFile::WriteEncoded(const QByteArray& bytes)
{
    if (fd_ < 0)
        Raise(rterr::BadFileMode);
    // Text still waiting goes out first, so the lines keep the order in which they were given.
    flush();
    writeAll(bytes.constData(), bytes.size());
}

void ExportTextFile::flush()
{
    if (pending_.isEmpty())
        return;
    const QByteArray bytes = EncodeAnsi(pending_, codePage_);
    pending_.clear();
    writeAll(bytes.constData(), bytes.size());
}

void ExportTextFile::writeAll(const char* data, qsizetype left)
{
    while (left > 0) {
        // write may take less than asked: of 100 bytes it may accept 60, and the next round offers
        // the other 40.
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

void ExportTextFile::Close()
{
    if (fd_ < 0)
        return;
    try {
        flush();
        if (::fchmod(fd_, plainFileMode()) != 0)
            raiseErrno(errno);
        const int fd = fd_;
        // Cleared before close is called, because the descriptor must not be closed again by
        // discard if close reports an error.
        fd_ = -1;
        if (::close(fd) != 0)
            raiseErrno(errno);
        if (::rename(tempName_.constData(), QFile::encodeName(path_).constData()) != 0)
            raiseErrno(errno);
        // After the rename the temporary name no longer exists, so discard must find nothing to
        // remove.
        tempName_.clear();
    } catch (...) {
        discard();
        throw;
    }
}

void ExportTextFile::Abandon()
{
    discard();
}

void ExportTextFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempName_.isEmpty()) {
        ::unlink(tempName_.constData());
        tempName_.clear();
    }
    pending_.clear();
}
