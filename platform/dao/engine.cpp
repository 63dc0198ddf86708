#include "platform/dao/dao.h"

#include "platform/dao/fail.h"
#include "platform/dao/file_header.h"
#include "platform/dao/impl.h"
#include "platform/sys/files.h"

#include <sqlite3.h>

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dao {

using namespace detail;

namespace {

struct Fd {
    int fd = -1;
    ~Fd() { if (fd >= 0) ::close(fd); }
    int release() { const int f = fd; fd = -1; return f; }
};

QByteArray readAt(int fd, qint64 offset, int n)
{
    QByteArray out(n, '\0');
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, out.data() + got, size_t(n - got), off_t(offset + got));
        if (r <= 0)
            break;
        got += r;
    }
    out.truncate(int(got));
    return out;
}

quint32 bigEndian(const QByteArray& b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// The SQLite part behind the header: empty, or something with a database
// header. Whether the pages are all there is SQLite's to say: after a crash
// in a checkpoint the header may count pages that are still only in the log.
bool databasePartLooksLikeOne(int fd, qint64 fileSize)
{
    if (fileSize == HeaderSize)
        return true;
    const QByteArray h = readAt(fd, HeaderSize, 100);
    if (h.size() < 100 || std::memcmp(h.constData(), "SQLite format 3", 16) != 0)
        return false;
    quint32 pageSize = bigEndian(h, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)))
        return false;
    return fileSize - HeaderSize >= qint64(pageSize);
}

// Opens and locks the file and checks its header; returns the locked descriptor.
int openChecked(const QString& path, bool exclusive, bool readOnly, const QString& password)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        Fail(err::FileNotFound, SrcEngine, path);
    const QByteArray native = QFile::encodeName(path);
    Fd f;
    f.fd = ::open(native.constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (f.fd < 0)
        Fail(err::CannotOpenFile, SrcEngine, path);
    if (!readOnly && IsReadOnlyAttr(path))
        Fail(err::CannotOpenFile, SrcEngine, path);
    // The advisory lock keeps out other programs and other connections of
    // this one, whatever SQLite's own locks do.
    if (::flock(f.fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        Fail(err::FileInUse, SrcEngine, path);
    struct stat st {};
    ::fstat(f.fd, &st);
    const QByteArray page = readAt(f.fd, 0, HeaderSize);
    const HeaderState state = CheckHeader(page, password);
    if (state == HeaderState::NotThisFormat || !databasePartLooksLikeOne(f.fd, st.st_size))
        Fail(err::UnrecognizedFormat, SrcEngine, path);
    if (state == HeaderState::WrongPassword)
        Fail(err::NotValidPassword, SrcEngine);
    return f.release();
}

DatabasePtr makeDatabase(const QString& name, int fd, const Connection::Options& options)
{
    auto impl = std::make_unique<Database::Impl>();
    impl->name = name;
    impl->conn = std::make_shared<Connection>(QFileInfo(name).absoluteFilePath(), fd, options);
    return std::make_shared<Database>(std::move(impl));
}

[[noreturn]] void failWrite(int error)
{
    Fail(error == ENOSPC || error == EDQUOT ? err::DiskFull : err::DiskError, SrcEngine);
}

void writeWhole(const QString& path, qint64 offset, const QByteArray& bytes, bool create)
{
    const QByteArray native = QFile::encodeName(path);
    Fd f;
    f.fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0), 0644);
    if (f.fd < 0)
        Fail(create && errno == EEXIST ? err::DatabaseExists : err::CannotOpenFile, SrcEngine, path);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::pwrite(f.fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (w <= 0)
            failWrite(w < 0 ? errno : ENOSPC);
        done += w;
    }
    if (::fsync(f.fd) != 0)
        Fail(err::DiskError, SrcEngine);
}

// Puts what was written to the file on the disk; returns 0 or the error.
int syncData(const QString& path)
{
    Fd f;
    f.fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (f.fd < 0 || ::fdatasync(f.fd) != 0)
        return errno;
    return 0;
}

// While SQLite writes a copy, starts putting what it wrote so far on the
// disk, so that the sync that makes the copy durable has little left to do.
class EarlyWriteback {
public:
    EarlyWriteback(sqlite3* db, const QString& path) : db_(db), path_(QFile::encodeName(path))
    {
        sqlite3_progress_handler(db_, EveryInstructions, &EarlyWriteback::start, this);
    }
    ~EarlyWriteback()
    {
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        if (fd_ >= 0)
            ::close(fd_);
    }
    EarlyWriteback(const EarlyWriteback&) = delete;
    EarlyWriteback& operator=(const EarlyWriteback&) = delete;

private:
    // About twenty times over a copy of a large catalogue.
    static constexpr int EveryInstructions = 100000;

    static int start(void* self)
    {
        auto* w = static_cast<EarlyWriteback*>(self);
        if (w->fd_ < 0)
            w->fd_ = ::open(w->path_.constData(), O_RDONLY | O_CLOEXEC);
        if (w->fd_ >= 0)
            ::sync_file_range(w->fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
        return 0;
    }

    sqlite3* db_;
    QByteArray path_;
    int fd_ = -1;
};

} // namespace

Engine& DBEngine()
{
    static Engine engine;
    return engine;
}

DatabasePtr Engine::OpenDatabase(const QString& name, bool exclusive, bool readOnly, const QString& connect,
                                 PageCheck check)
{
    errors_.clear();
    const int fd = openChecked(name, exclusive, readOnly, PasswordOf(connect));
    Connection::Options options;
    options.exclusive = exclusive;
    options.readOnly = readOnly;
    options.checkWhileReading = check == PageCheck::WhileReading;
    return makeDatabase(name, fd, options);
}

DatabasePtr Engine::CreateDatabase(const QString& name, const QString& locale, int)
{
    errors_.clear();
    if (QFileInfo::exists(name))
        Fail(err::DatabaseExists, SrcEngine);
    const QString password = PasswordOf(locale);
    writeWhole(name, 0, MakeHeader(password), true);
    return OpenDatabase(name, true, false, QStringLiteral(";pwd=") + password);
}

void Engine::CompactDatabase(const QString& src, const QString& dst, const QString& dstLocale, int,
                             const QString& srcConnect)
{
    errors_.clear();
    if (QFileInfo::exists(dst))
        Fail(err::DatabaseExists, SrcEngine);
    const QString srcPassword = PasswordOf(srcConnect);
    const QString dstPassword = PasswordOf(dstLocale);
    const int fd = openChecked(src, true, false, srcPassword);
    QByteArray header = readAt(fd, 0, HeaderSize);
    const QString path = QFileInfo(src).absoluteFilePath();
    // The lock taken above keeps every other opener out. Behind it two
    // connections read the file at once: one copies it while the other
    // checks its pages, and the copy is only finished once they are sound.
    Connection::Options options;
    options.fastWrites = false;
    Connection source(path, fd, options);
    PageCheckThread check;
    if (!check.start(path))
        check.runHere(path);
    // What the source writes when it is closed (a log left by a crash
    // checkpointed into it) is synced as at any open.
    const auto syncAsOpened = [&] {
        if (source.isOpen())
            sqlite3_exec(source.db(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    };
    bool written = false;
    try {
        // Given back on every way out, so that the source closes whole.
        StatementLease stmt(source, QStringLiteral("VACUUM INTO ?1"), SrcEngine);
        const QByteArray target = QFileInfo(dst).absoluteFilePath().toUtf8();
        sqlite3_bind_text(stmt, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
        // A copy that is not finished is never used, so the syncs of its
        // own journal buy nothing: its pages are put on the disk once, whole,
        // before the header page that marks it finished.
        source.run(QStringLiteral("PRAGMA synchronous = OFF"), SrcEngine);
        const int rc = [&] {
            const EarlyWriteback writeback(source.db(), dst);
            return sqlite3_step(stmt);
        }();
        written = QFileInfo::exists(dst);
        if (rc != SQLITE_DONE)
            sqlite3_reset(stmt);
        // The pages go to the disk while the check may still be reading.
        const int syncError = rc == SQLITE_DONE ? syncData(dst) : 0;
        // A damaged file is refused as such, whatever the copy made of it,
        // and left exactly as it is.
        check.wait();
        if (!check.sound()) {
            sqlite3_db_config(source.db(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            check.raiseVerdict(path);
        }
        if (rc != SQLITE_DONE)
            FailSqlite(source.db(), rc, SrcEngine, {}, dst);
        if (syncError != 0)
            failWrite(syncError);
        stmt.giveBack();
        syncAsOpened();
        source.close();
        // The same password: the header page goes over as it is; another
        // one gets a verifier of its own.
        const bool sourceHasNone = CheckHeader(header, QString()) == HeaderState::Valid;
        if (dstPassword != srcPassword || (sourceHasNone && !dstPassword.isEmpty())) {
            const QByteArray mark = header.mid(RunMarkOffset, RunMarkLength);
            header = MakeHeader(dstPassword);
            header.replace(RunMarkOffset, RunMarkLength, mark);
        }
        std::memcpy(header.data() + SignatureOffset, SignatureInUse, SignatureLength);
        writeWhole(dst, 0, header, false);
    } catch (...) {
        check.wait();
        syncAsOpened();
        source.close();
        if (written)
            QFile::remove(dst);
        throw;
    }
}

} // namespace dao
