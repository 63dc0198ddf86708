/*
 * Works on files by path and gives them DOS-style attributes and numbered runtime errors on top of
 * Linux calls. What a file's attributes are is decided in attributesOf, which joins a stored
 * extended attribute with the mode bits; the existence, read-only and hidden tests rest on it.
 * Failures are either picked out first with stat or translated from errno by raiseFromErrno. Text
 * passes through readWholeFile and writeFileBytes as plain bytes and is decoded or encoded around
 * them. Since a path can change between a check and its use, the later calls handle their own
 * errors too.
 */
#include "platform/sys/files.h"

#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "platform/runtime/threads.h"
#include "platform/sys/replacing_file.h"
#include "platform/sys/settings.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char kAttrName[] = "user.DOSATTRIB";
constexpr int kKeptBits = vbReadOnly | vbHidden | vbSystem | vbArchive;

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool statPath(const QString& path, struct stat& st)
{
    return !path.isEmpty() && ::stat(native(path).constData(), &st) == 0;
}

// The stored bits, or -1 when the file carries none.
int storedBits(const QString& path)
{
    char buf[32] = {};
    const ssize_t n = ::getxattr(native(path).constData(), kAttrName, buf, sizeof buf - 1);
    if (n <= 0)
        return -1;
    bool ok = false;
    // Base 0 lets the prefix choose the base, so the text "0x21" gives 33, read-only and archive.
    // Text that is no number counts as no attribute, and bits outside kKeptBits are dropped.
    const int bits = QByteArray(buf, int(n)).trimmed().toInt(&ok, 0);
    return ok ? (bits & kKeptBits) : -1;
}

// Joins the stored bits with what the mode says. Stored bits of 0 differ from none: a file marked
// "0x0" has no archive bit, while one without the attribute gets it. A file with mode 0444 and no
// attribute gives 32 + 1 = 33; a folder with mode 0755 and none gives 16.
int attributesOf(const QString& path, const struct stat& st)
{
    const bool folder = S_ISDIR(st.st_mode);
    int bits = storedBits(path);
    if (bits < 0)
        bits = folder ? 0 : vbArchive;
    // A file nobody may write is read-only even without the attribute.
    if (!(st.st_mode & S_IWUSR))
        bits |= vbReadOnly;
    return folder ? (bits | vbDirectory) : bits;
}

// Translates a failed call's errno into a runtime error; codes not listed become the caller's
// fallback. The cases have no break and rely on Raise not returning.
[[noreturn]] void raiseFromErrno(int err, int fallback)
{
    switch (err) {
    case ENOENT: Raise(rterr::FileNotFound);
    case ENOTDIR: Raise(rterr::PathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: Raise(rterr::PermissionDenied);
    case EISDIR: Raise(rterr::PathFileAccessError);
    case ENOSPC: Raise(rterr::DiskFull);
    default: Raise(fallback);
    }
}

// A file that is about to be written: its folder must exist (76) and it must
// not be a folder (75).
void checkWritableTarget(const QString& path, int readOnlyError)
{
    // An existing target is judged by itself and a missing one by its folder. The caller picks the
    // read-only error because it differs: 75 for writing, 70 for copying.
    struct stat st;
    if (statPath(path, st)) {
        if (S_ISDIR(st.st_mode))
            Raise(rterr::PathFileAccessError);
        if (attributesOf(path, st) & vbReadOnly)
            Raise(readOnlyError);
        return;
    }
    // A bare name such as "a.txt" is taken relative to the current directory, so it has a folder
    // to test as well.
    const QString folder = QFileInfo(path).absolutePath();
    struct stat dst;
    if (path.isEmpty() || !statPath(folder, dst) || !S_ISDIR(dst.st_mode))
        Raise(rterr::PathNotFound);
}

// Owns a descriptor and closes it on every way out of the scope, an error raised halfway included.
// It cannot be copied, as two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now so that a failing close (a full disk) is reported.
    int close() { const int r = ::close(fd_); fd_ = -1; return r; }

private:
    // Negative when there is nothing to close: the open failed, or close() has already run and the
    // destructor must leave the number alone.
    int fd_;
};

// Repeats until everything is written, since one call may take only a part. A negative offset
// writes at the descriptor's own position; otherwise the offset moves along: of 10 bytes at 100, a
// first call taking 4 leaves 6 to go at 104.
void writeAll(int fd, const char* data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = offset >= 0 ? ::pwrite(fd, data, size_t(size), off_t(offset))
                                      : ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raiseFromErrno(errno, rterr::PathFileAccessError);
        }
        data += n;
        size -= n;
        if (offset >= 0)
            offset += n;
    }
}

void writeFileBytes(const QString& path, const QByteArray& bytes, bool append)
{
    // Has to come before the open, because O_TRUNC empties the file at once. It also stops root,
    // whom the mode bits alone would not hold back.
    checkWritableTarget(path, rterr::PathFileAccessError);
    Fd fd(::open(native(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666));
    if (fd.get() < 0)
        raiseFromErrno(errno, rterr::PermissionDenied);
    writeAll(fd.get(), bytes.constData(), bytes.size(), -1);
    if (fd.close() != 0)
        raiseFromErrno(errno, rterr::PathFileAccessError);
}

QByteArray readWholeFile(const QString& path)
{
    struct stat st;
    // QFile only says that opening failed, so a missing file and a folder are told apart here to
    // get their own errors.
    if (!statPath(path, st))
        Raise(rterr::FileNotFound);
    if (S_ISDIR(st.st_mode))
        Raise(rterr::PathFileAccessError);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        Raise(rterr::PermissionDenied);
    return f.readAll();
}

} // namespace

bool FileExists(const QString& path, int attributes)
{
    struct stat st;
    if (!statPath(path, st))
        return false;
    // Each of the three bits hides the file unless the mask has it too, so a hidden folder (16 +
    // 2) needs both bits in the mask. Read-only and archive hide nothing.
    const int attr = attributesOf(path, st);
    if ((attr & vbDirectory) && !(attributes & vbDirectory))
        return false;
    if ((attr & vbHidden) && !(attributes & vbHidden))
        return false;
    if ((attr & vbSystem) && !(attributes & vbSystem))
        return false;
    return true;
}

bool IsRegularFile(const QString& path)
{
    struct stat st;
    return statPath(path, st) && S_ISREG(st.st_mode);
}

int GetAttr(const QString& path)
{
    struct stat st;
    if (!statPath(path, st))
        Raise(rterr::FileNotFound);
    return attributesOf(path, st);
}

void SetAttr(const QString& path, int attributes)
{
    struct stat st;
    if (!statPath(path, st))
        Raise(rterr::FileNotFound);
    const int bits = attributes & kKeptBits;
    const mode_t before = st.st_mode & 07777;
    // Setting read-only takes the write right from everyone, clearing it gives the right back to
    // the owner alone: 0664 becomes 0444 and then 0644.
    const mode_t after = (bits & vbReadOnly) ? (before & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (before | S_IWUSR);
    const QByteArray name = native(path);
    // The marks are written while the owner may write the file: one that is
    // read-only now gets that right for the moment.
    mode_t current = before;
    if (!(before & S_IWUSR) && ::chmod(name.constData(), before | S_IWUSR) == 0)
        current = before | S_IWUSR;
    // Hexadecimal text with its prefix, the form storedBits reads back: 33 is stored as "0x21".
    const QByteArray text = "0x" + QByteArray::number(bits, 16);
    if (::setxattr(name.constData(), kAttrName, text.constData(), size_t(text.size()), 0) != 0) {
        // Without extended attributes only read-only and archive can be kept.
        if (errno != ENOTSUP || (bits & (vbHidden | vbSystem))) {
            // Kept aside because the chmod that restores the mode may change errno.
            const int error = errno;
            if (current != before)
                ::chmod(name.constData(), before);
            raiseFromErrno(error, rterr::PathFileAccessError);
        }
    }
    // Compared with the mode the file has now, not the one it began with: a file that was 0444 and
    // stays read-only is 0644 at this point and must go back to 0444.
    if (after != current && ::chmod(name.constData(), after) != 0)
        raiseFromErrno(errno, rterr::PathFileAccessError);
}

bool IsReadOnlyAttr(const QString& path)
{
    struct stat st;
    return statPath(path, st) && (attributesOf(path, st) & vbReadOnly);
}

bool IsHiddenAttr(const QString& path)
{
    struct stat st;
    return statPath(path, st) && (attributesOf(path, st) & vbHidden);
}

void FileCopy(const QString& source, const QString& target)
{
    struct stat st;
    if (!statPath(source, st))
        Raise(rterr::FileNotFound);
    if (S_ISDIR(st.st_mode))
        Raise(rterr::PathFileAccessError);
    const int sourceAttr = attributesOf(source, st);
    checkWritableTarget(target, rterr::PermissionDenied);
    // Canonical paths also catch the same file reached through a link or another spelling. A
    // missing target has an empty canonical path and so never equals the source, which exists.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        Raise(rterr::PermissionDenied);

    Fd in(::open(native(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        raiseFromErrno(errno, rterr::PathFileAccessError);
    // Written whole beside the target before it takes the target's place:
    // a copy cut short leaves the old target or none, never a part.
    ReplacingFile out;
    out.Open(target);
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raiseFromErrno(errno, rterr::PathFileAccessError);
        }
        if (n == 0)
            break;
        out.Write(buf, n);
    }
    // SetAttr works by path, so it must follow the commit, when the new file stands under the
    // target's name.
    out.Commit();
    // The copy carries the source's attributes and is marked for backup.
    SetAttr(target, (sourceAttr & kKeptBits) | vbArchive);
}

void ReplaceFile(const QString& replacement, const QString& target)
{
    struct stat st;
    if (!statPath(replacement, st))
        Raise(rterr::FileNotFound);
    // An open descriptor keeps the old file's blocks alive through the rename; they can be given
    // back only when it is closed, and that close is what runs aside. With no old file this is -1
    // and nothing is left to close.
    const int old = ::open(native(target).constData(), O_RDONLY | O_CLOEXEC);
    const int renamed = ::rename(native(replacement).constData(), native(target).constData());
    // Comes before the result is judged, so that a failed rename does not leave the descriptor
    // open.
    if (old >= 0)
        RunAside([old] { ::close(old); });
    if (renamed != 0)
        Raise(rterr::PathFileAccessError);
}

void Kill(const QString& path)
{
    struct stat st;
    if (!statPath(path, st))
        Raise(rterr::FileNotFound);
    // Unlinking needs rights on the folder, not on the file, so the system would delete a
    // read-only file without complaint.
    if (S_ISDIR(st.st_mode) || (attributesOf(path, st) & vbReadOnly))
        Raise(rterr::PathFileAccessError);
    if (::unlink(native(path).constData()) != 0)
        raiseFromErrno(errno, rterr::PermissionDenied);
}

void Name(const QString& oldPath, const QString& newPath)
{
    struct stat st;
    if (!statPath(oldPath, st))
        Raise(rterr::FileNotFound);
    // lstat does not follow links, so a link that points nowhere still counts as an existing name.
    if (::lstat(native(newPath).constData(), &st) == 0)
        Raise(rterr::FileAlreadyExists);
    // No replacing: a file that appears meanwhile is not overwritten.
    if (::renameat2(AT_FDCWD, native(oldPath).constData(), AT_FDCWD, native(newPath).constData(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            Raise(rterr::FileAlreadyExists);
        // The old name was found above, so ENOENT is taken to mean that the new name's folder is
        // missing.
        if (errno == ENOENT)
            Raise(rterr::PathNotFound);
        raiseFromErrno(errno, rterr::PathFileAccessError);
    }
}

qint64 FileLen(const QString& path)
{
    struct stat st;
    if (!statPath(path, st))
        Raise(rterr::FileNotFound);
    return qint64(st.st_size);
}

QByteArray ReadBytes(const QString& path, qint64 offset, qint64 count)
{
    if (offset < 0 || count < 0)
        Raise(rterr::InvalidProcedureCall);
    struct stat st;
    if (!statPath(path, st))
        Raise(rterr::FileNotFound);
    if (S_ISDIR(st.st_mode))
        Raise(rterr::PathFileAccessError);
    Fd fd(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        raiseFromErrno(errno, rterr::PermissionDenied);
    // In a file of 100 bytes, 20 bytes from offset 90 come out as 10; from offset 120 the maximum
    // with 0 gives an empty result.
    const qint64 available = qMax<qint64>(0, qint64(st.st_size) - offset);
    QByteArray out(int(qMin(count, available)), Qt::Uninitialized);
    qint64 got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(fd.get(), out.data() + got, size_t(out.size() - got), off_t(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raiseFromErrno(errno, rterr::PathFileAccessError);
        }
        if (n == 0)
            break;
        got += n;
    }
    // The file may have shrunk since its size was read; this cuts off the part of the buffer that
    // was never filled.
    out.truncate(int(got));
    return out;
}

void WriteBytes(const QString& path, qint64 offset, const QByteArray& bytes)
{
    if (offset < 0)
        Raise(rterr::InvalidProcedureCall);
    checkWritableTarget(path, rterr::PathFileAccessError);
    // Without O_TRUNC the bytes outside the written range stay as they are. Writing beyond the end
    // leaves a gap that reads as zeros.
    Fd fd(::open(native(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        raiseFromErrno(errno, rterr::PermissionDenied);
    writeAll(fd.get(), bytes.constData(), bytes.size(), offset);
    if (fd.close() != 0)
        raiseFromErrno(errno, rterr::PathFileAccessError);
}

// Cuts at each line end, so "a\r\nb\rc" gives a, b and c. Text that finishes with a line end adds
// no empty line after it, but "\r\r" gives two empty lines.
QStringList SplitTextLines(const QString& text, bool loneLfEndsLine)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\r') && !(loneLfEndsLine && text[i] == QLatin1Char('\n')))
            continue;
        lines << text.mid(start, i - start);
        // CR LF is one end: without this step the LF would begin the next line or, with
        // loneLfEndsLine, add an empty one.
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QStringList ReadTextLines(const QString& path, bool loneLfEndsLine)
{
    return SplitTextLines(ReadTextFile(path), loneLfEndsLine);
}

QStringList ReadMarkedTextLines(const QString& path)
{
    static const QByteArray mark("\xEF\xBB\xBF");
    // Read as bytes, because the mark decides how they are decoded and must be looked for first.
    const QByteArray bytes = readWholeFile(path);
    if (bytes.startsWith(mark))
        return SplitTextLines(QString::fromUtf8(bytes.constData() + mark.size(), bytes.size() - mark.size()), false);
    return SplitTextLines(DecodeAnsi(bytes, settings::CodePage()), false);
}

QString ReadTextFile(const QString& path)
{
    return DecodeAnsi(readWholeFile(path), settings::CodePage());
}

void WriteTextLines(const QString& path, const QStringList& lines, bool append)
{
    // Collected first, so the file is opened and written once. An empty list without append leaves
    // an empty file.
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    WriteTextFile(path, text, append);
}

void WriteTextFile(const QString& path, const QString& text, bool append)
{
    writeFileBytes(path, EncodeAnsi(text, settings::CodePage()), append);
}

bool FolderExists(const QString& path)
{
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

void MkDir(const QString& path)
{
    if (path.isEmpty())
        Raise(rterr::PathNotFound);
    if (::mkdir(native(path).constData(), 0777) != 0) {
        // Handled here because raiseFromErrno would report a missing file (53), while for a new
        // folder it is the parent that is missing. A name already taken gives EEXIST and ends in
        // the fallback, 75.
        if (errno == ENOENT)
            Raise(rterr::PathNotFound);
        raiseFromErrno(errno, rterr::PathFileAccessError);
    }
}
