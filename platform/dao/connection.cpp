/*
 * Opens a database file through the shifted VFS, has SQLite check its pages, and then serves
 * prepared statements, table descriptions and counter numbers from caches. The check runs either
 * inside the constructor or on a PageCheckThread beside the first reads; in the second case
 * acquire and runKept hold back the first write until awaitPageCheck has the verdict and has taken
 * the file. Statements leave the pool through acquire and return through release, or end in
 * discard. schemaChanged empties whatever depends on the table designs, and close undoes the whole
 * in a fixed order.
 */
#include "platform/dao/connection.h"

#include "platform/dao/dao.h"
#include "platform/dao/fail.h"
#include "platform/dao/file_header.h"
#include "platform/dao/shifted_vfs.h"
#include "platform/dao/sql_dialect.h"
#include "platform/dao/text_rules.h"
#include "platform/runtime/threads.h"

#include <sqlite3.h>

#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace dao::detail {

namespace {

// Bounds the idle statements only. One in use has left the pool and is not counted.
constexpr size_t PoolLimit = 64;

// The text is fetched before its length, since sqlite3_column_bytes then reports the size of the
// UTF-8 form. Passing that length keeps embedded NUL characters, and an SQL NULL gives a null
// QString.
QString columnText(sqlite3_stmt* stmt, int i)
{
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt, i)) : QString();
}

// SQLite's check of every page: its result code (SQLITE_ROW when it gave a
// verdict) and whether the pages are sound.
int checkPages(sqlite3* db, bool* sound)
{
    sqlite3_stmt* stmt = nullptr;
    // The argument 1 ends the check at the first problem found. Sound pages give a single row
    // reading "ok"; other text in that row describes the damage.
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    *sound = rc == SQLITE_ROW && columnText(stmt, 0) == QLatin1String("ok");
    sqlite3_finalize(stmt);
    // Without a row the plain code is replaced by the connection's extended one, which tells the
    // causes of an error apart more finely.
    return rc == SQLITE_ROW || !db ? rc : sqlite3_extended_errcode(db);
}

// The same on a read-only connection of its own.
int checkPagesApart(const QByteArray& path, bool* sound)
{
    int rc = SQLITE_OK;
    sqlite3* db = OpenReader(path, &rc);
    *sound = false;
    if (db) {
        // The other connection may be applying a log left by a crash.
        sqlite3_busy_timeout(db, 2000);
        rc = checkPages(db, sound);
    }
    // Closing a null handle does nothing, so the path where OpenReader failed needs no branch of
    // its own.
    sqlite3_close(db);
    return rc;
}

} // namespace

// The caller owns the returned handle and closes it. On failure the result is null and rc holds
// the extended code. The handle has no mutex, so two threads must not use it at the same time.
sqlite3* OpenReader(const QByteArray& path, int* rc)
{
    sqlite3* db = nullptr;
    *rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, ShiftedVfsName());
    // SQLite usually hands out a handle even when opening fails. The error has to be read from it
    // before it is closed, and it must be closed to free it.
    if (*rc != SQLITE_OK) {
        if (db)
            *rc = sqlite3_extended_errcode(db);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    RegisterTextRules(db);
    return db;
}

// Translates an error met while opening into the one reported for the file as a whole. 0 means
// there is no translation, and callers then rethrow the original error.
int OpenRefusal(int number)
{
    if (number == err::CorruptDatabase || number == err::ReservedError || number == err::DiskError)
        return err::UnrecognizedFormat;
    if (number == err::CouldNotUpdateLocked)
        return err::FileInUse;
    return 0;
}

// The path is converted beforehand and captured by value, so the worker does not depend on the
// caller's string. It does write to rc_ and sound_ through this, so the object must stay in place
// until wait() has returned. False means that no thread was started, and the constructor of
// Connection then checks the pages itself.
bool PageCheckThread::start(const QString& path)
{
    worker_ = StartThread([this, name = path.toUtf8()] { rc_ = checkPagesApart(name, &sound_); });
    return worker_.joinable();
}

// Waits first because a worker still running would write to the same rc_ and sound_.
void PageCheckThread::runHere(const QString& path)
{
    wait();
    rc_ = checkPagesApart(path.toUtf8(), &sound_);
}

// The join is what makes rc_ and sound_ readable on this thread. A second call finds nothing to
// join and returns at once.
void PageCheckThread::wait()
{
    if (worker_.joinable())
        worker_.join();
}

// Reads the worker's results without a lock, so it has a meaning only after wait().
bool PageCheckThread::sound() const
{
    return rc_ == SQLITE_ROW && sound_;
}

// Returns quietly when the pages are sound and raises otherwise. A verdict of damage becomes
// CorruptDatabase; a check that reached no verdict raises its SQLite error, translated by
// OpenRefusal where that has an answer.
void PageCheckThread::raiseVerdict(const QString& path)
{
    wait();
    if (rc_ == SQLITE_ROW) {
        if (!sound_)
            Fail(err::CorruptDatabase, SrcEngine, path);
        return;
    }
    try {
        // No handle is passed because the check has already closed its own connection; only the
        // code it kept in rc_ remains.
        FailSqlite(nullptr, rc_, SrcEngine, {}, path);
    } catch (const RtError& e) {
        if (const int refusal = OpenRefusal(e.number()))
            Fail(refusal, SrcEngine, path);
        throw;
    }
}

namespace {

// A file at rest: no log beside it that the first read would have to apply,
// and a rollback journal named in its header.
bool atRest(const QString& path, int fd)
{
    if (QFileInfo::exists(path + QStringLiteral("-wal")) || QFileInfo::exists(path + QStringLiteral("-journal")))
        return false;
    // Bytes 18 and 19 of SQLite's header are the write and read format versions, 1 for a rollback
    // journal and 2 for WAL. HeaderSize is added to reach them in the shifted file. A short read
    // counts as not at rest, and pread leaves the descriptor's position alone.
    unsigned char versions[2] = {0, 0};
    return ::pread(fd, versions, 2, HeaderSize + 18) == 2 && versions[0] == 1 && versions[1] == 1;
}

// Whether a statement writes, or opens a transaction that may.
bool mayWrite(sqlite3_stmt* stmt)
{
    // SQLite reports a plain BEGIN or a SAVEPOINT as read-only, since neither changes the file by
    // itself. They are therefore recognised by their first word below, after any leading white
    // space.
    if (!sqlite3_stmt_readonly(stmt))
        return true;
    const char* sql = sqlite3_sql(stmt);
    while (sql && std::isspace(static_cast<unsigned char>(*sql)))
        ++sql;
    return sql && (sqlite3_strnicmp(sql, "BEGIN", 5) == 0 || sqlite3_strnicmp(sql, "SAVEPOINT", 9) == 0);
}

} // namespace

// Compares without regard to case and returns the first match, or -1 when no column has the name.
int TableInfo::columnIndex(const QString& column) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Takes over lockedFd and closes it on failure too. A constructor that throws gets no destructor
// call, so each failing path below has to release the handle and the descriptor by itself before
// it raises.
Connection::Connection(const QString& path, int lockedFd, const Options& options)
    : path_(path), lockFd_(lockedFd), options_(options)
{
    // A connection is only ever used by the thread that opened it.
    int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (options.create)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray name = path.toUtf8();
    const int rc = sqlite3_open_v2(name.constData(), &db_, flags, ShiftedVfsName());
    if (rc != SQLITE_OK) {
        sqlite3* failed = db_;
        // db_ is cleared so that the member does not keep a handle that is about to be closed. The
        // extended code is read before that close.
        db_ = nullptr;
        const int ext = failed ? sqlite3_extended_errcode(failed) : rc;
        sqlite3_close(failed);
        ::close(lockFd_);
        lockFd_ = -1;
        FailSqlite(nullptr, ext, SrcEngine, {}, path);
    }
    sqlite3_extended_result_codes(db_, 1);
    RegisterTextRules(db_);
    // Damage is noted here and raised only after the try block. Raised inside, it would reach the
    // handler's ordinary close(), which may change the journal mode of a file that is to be left
    // as it is.
    bool damaged = false;
    try {
        run(QStringLiteral("PRAGMA mmap_size = 0"), SrcEngine);
        // SQLite enforces foreign keys only where a connection asks for it, and ignores this
        // setting inside a transaction, so it is made before one can be open.
        run(QStringLiteral("PRAGMA foreign_keys = ON"), SrcEngine);
        // Sorting a large result (a folder's titles by name) shares the work
        // out, on the cores beside this one.
        run(QStringLiteral("PRAGMA threads = %1").arg(std::min(4u, UsableCores() - 1)), SrcEngine);
        if (options.exclusive) {
            // In this mode SQLite keeps its locks after a transaction instead of dropping them.
            // That is why the short transaction in takeFile is enough to hold the file from then
            // on.
            run(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"), SrcEngine);
            // Reads meanwhile share the file with the check; the first write
            // waits for its verdict.
            const bool beside = options.checkWhileReading && !options.readOnly && atRest(path, lockFd_);
            if (!beside || !checker_.start(path)) {
                // SQLite's own verdict on the pages, a log left by a crash
                // applied, before anything is written to the file (also
                // where no thread can be had for the check beside).
                bool sound = false;
                const int rc = checkPages(db_, &sound);
                // A file SQLite cannot read at all is refused as before, by its error.
                if (rc != SQLITE_ROW)
                    FailSqlite(db_, rc, SrcEngine);
                damaged = !sound;
            }
        }
        if (!options.exclusive) {
            // A shared connection waits up to two seconds for another's lock. An exclusive one
            // sets no waiting time, so a file already taken is reported without delay.
            sqlite3_busy_timeout(db_, 2000);
        } else if (!damaged) {
            run(QStringLiteral("PRAGMA synchronous = NORMAL"), SrcEngine);
            // While the check runs beside this connection its reader still needs the file, so
            // taking it is left to awaitPageCheck.
            if (!checker_.running())
                takeFile();
        }
        // Reading the schema proves the file is a database at all.
        if (!damaged)
            run(QStringLiteral("SELECT count(*) FROM sqlite_master"), SrcEngine);
    } catch (const RtError& e) {
        close();
        if (const int refusal = OpenRefusal(e.number()))
            Fail(refusal, SrcEngine, path);
        throw;
    }
    if (damaged) {
        closeUntouched();
        Fail(err::CorruptDatabase, SrcEngine, path);
    }
}

// Closes without writing the log back or changing the journal mode: the first setting stops
// SQLite's checkpoint on the last close, and clearing fastWrites makes close() skip its switch to
// DELETE. It needs an open db_, which both callers make sure of.
void Connection::closeUntouched()
{
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    options_.fastWrites = false;
    close();
}

// The journal mode is switched first because SQLite cannot change into WAL inside a transaction.
// The empty transaction then takes the exclusive lock, which the locking mode set in the
// constructor keeps after COMMIT. A read-only connection takes nothing.
void Connection::takeFile()
{
    if (!options_.readOnly && options_.fastWrites)
        run(QStringLiteral("PRAGMA journal_mode = WAL"), SrcEngine);
    // Take the lock now, so that a second opener is refused at once.
    if (!options_.readOnly) {
        run(QStringLiteral("BEGIN EXCLUSIVE"), SrcEngine);
        run(QStringLiteral("COMMIT"), SrcEngine);
    }
}

// Joins a running check and, if the pages are sound, takes the file on behalf of the write that is
// waiting. With no check ever started, or a sound one already dealt with, it returns at once.
// After a bad verdict the first call closes the connection, and each later call raises the same
// verdict again.
void Connection::awaitPageCheck()
{
    if (checker_.running()) {
        checker_.wait();
        if (checker_.sound() && db_) {
            // Statements still reading would hold the file in its old mode.
            finishReaders();
            try {
                takeFile();
            } catch (const RtError& e) {
                // A lock held by someone else at this point is reported as a file in use, the same
                // answer OpenRefusal gives when it is met during opening.
                if (e.number() == err::CouldNotUpdateLocked)
                    Fail(err::FileInUse, SrcEngine, path_);
                throw;
            }
            return;
        }
    }
    if (!checker_.ran() || checker_.sound())
        return;
    if (db_)
        closeUntouched();
    checker_.raiseVerdict(path_);
}

bool Connection::sharesFile() const
{
    // Every write waits for the check's end first (acquire), so the file
    // holds all this connection sees but an open transaction; its temporary
    // tables and attached files a reader's statement would not find at all.
    return db_ && checker_.running() && sqlite3_get_autocommit(db_);
}

Connection::~Connection()
{
    close();
}

// May be called repeatedly: with db_ already null it only closes a descriptor that is still held.
// Otherwise the order counts. Users let go of their statements, the pool is finalized, an open
// transaction is rolled back, the journal mode is restored, and only then are the handle and the
// descriptor closed.
void Connection::close()
{
    if (checker_.running()) {
        // The file was never taken: nothing to hand back.
        checker_.wait();
        options_.fastWrites = false;
    }
    if (!db_) {
        if (lockFd_ >= 0)
            ::close(lockFd_);
        lockFd_ = -1;
        return;
    }
    // Loops over a copy, because a user that calls removeUser while detaching would change users_
    // under the iteration.
    const std::vector<StatementUser*> users = users_;
    for (StatementUser* u : users)
        u->detach();
    users_.clear();
    // sqlite3_close refuses to close a connection that still has statements, so they must be gone
    // before it is called.
    finalizePool();
    // Goes straight to sqlite3_exec, since run would raise on an error and cut the closing short.
    // It comes before the journal switch, which cannot be made inside a transaction.
    if (transactionDepth > 0)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    transactionDepth = 0;
    // A file at rest is one self-contained file again.
    if (options_.exclusive && !options_.readOnly && options_.fastWrites)
        sqlite3_exec(db_, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
    // The descriptor goes last, so that a lock it carries still covers SQLite's final writes.
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
}

// Hands out a statement that the caller must return with release or end with discard. Whether the
// text writes is known only once it is prepared, so a writing statement is prepared, put back
// while the page check is awaited, and fetched again. If the check found damage, awaitPageCheck
// raises and nothing is handed out.
sqlite3_stmt* Connection::acquire(const QString& sql, const QString& source)
{
    sqlite3_stmt* stmt = prepared(sql, source);
    if (checker_.running() && mayWrite(stmt)) {
        release(stmt);
        awaitPageCheck();
        stmt = prepared(sql, source);
    }
    return stmt;
}

sqlite3_stmt* Connection::prepared(const QString& sql, const QString& source)
{
    if (!db_)
        Fail(err::ObjectInvalid, source);
    if (auto it = pool_.find(sql); it != pool_.end()) {
        sqlite3_stmt* stmt = it.value();
        // A statement leaves the pool while in use, so a second request for the same text prepares
        // another one instead of sharing a cursor and its bindings.
        pool_.erase(it);
        return stmt;
    }
    const std::string key = sql.toStdString();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_, key.c_str(), int(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        FailSqlite(db_, rc, source, sql);
    }
    // SQLite reports success without a statement when the text is blank or holds only a comment.
    if (!stmt)
        Fail(err::InvalidSql, source);
    // White space and semicolons may follow the statement, anything else may not: "SELECT 1; "
    // passes, while "SELECT 1; SELECT 2" raises CharactersAfterEnd. Without this the second
    // statement would be dropped silently.
    while (tail && *tail && (std::isspace(static_cast<unsigned char>(*tail)) || *tail == ';'))
        ++tail;
    if (tail && *tail) {
        sqlite3_finalize(stmt);
        Fail(err::CharactersAfterEnd, source);
    }
    // Kept by the caller's own text, so that finding it again converts nothing.
    texts_.insert(stmt, sql);
    return stmt;
}

void Connection::release(sqlite3_stmt* stmt)
{
    if (!stmt)
        return;
    // A statement returned after close() has no pool to go to and is finalized on the spot.
    if (!db_) {
        texts_.remove(stmt);
        sqlite3_finalize(stmt);
        return;
    }
    // The reset ends the statement's hold on the file but keeps its bound values, so these are
    // cleared separately. Otherwise the next user of the same text could run with old parameters.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Makes room by dropping the first entry in the container's own order, regardless of how
    // recently it was used. Its entry in texts_ goes too, since that map is keyed by address and a
    // later statement may be given the same one.
    if (pool_.size() >= qsizetype(PoolLimit)) {
        auto victim = pool_.begin();
        texts_.remove(victim.value());
        sqlite3_finalize(victim.value());
        pool_.erase(victim);
    }
    const auto text = texts_.constFind(stmt);
    pool_.insert(text != texts_.constEnd() ? *text : QString::fromUtf8(sqlite3_sql(stmt)), stmt);
}

// Ends a statement instead of pooling it, as run does after a failed step, so that the next
// request for its text prepares a fresh one.
void Connection::discard(sqlite3_stmt* stmt)
{
    sqlite3_reset(stmt);
    texts_.remove(stmt);
    sqlite3_finalize(stmt);
}

void Connection::finalizePool()
{
    // The slots stay in place and only become null, so the slot numbers callers use remain valid
    // and runKept prepares each statement again when it is next needed.
    for (sqlite3_stmt*& stmt : kept_) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    for (auto it = pool_.cbegin(); it != pool_.cend(); ++it) {
        texts_.remove(it.value());
        sqlite3_finalize(it.value());
    }
    pool_.clear();
}

int Connection::run(const QString& sql, const QString& source, const std::vector<Variant>& params)
{
    StatementLease stmt(*this, sql, source);
    // Checked before binding, because SQLite treats an unbound parameter as NULL and would run the
    // statement without complaint.
    if (int(params.size()) != sqlite3_bind_parameter_count(stmt))
        Fail(err::TooFewParameters, source);
    for (size_t i = 0; i < params.size(); ++i)
        BindValue(stmt, int(i) + 1, params[i]);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // A failed statement is ended here so that the lease does not hand it back to the pool.
        stmt.discard();
        FailSqlite(db_, rc, source, sql);
    }
    return sqlite3_changes(db_);
}

// Runs a statement without parameters that stays prepared in its own slot, with no lookup by text.
// The sql is read only while the slot is empty, so a caller must keep to one text per slot. Unlike
// acquire, it awaits a running page check whether or not the statement writes.
void Connection::runKept(size_t slot, const QString& sql, const QString& source)
{
    if (!db_)
        Fail(err::ObjectInvalid, source);
    // Its first write waits for the page check, as acquire does for the pool's.
    if (checker_.running())
        awaitPageCheck();
    // Slots are created on demand: using slot 3 first makes the vector four long, with the other
    // new entries null.
    if (slot >= kept_.size())
        kept_.resize(slot + 1, nullptr);
    if (!kept_[slot]) {
        sqlite3_stmt* stmt = prepared(sql, source);
        texts_.remove(stmt);   // never goes back to the pool
        kept_[slot] = stmt;
    }
    sqlite3_stmt* stmt = kept_[slot];
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // The slot is emptied before the error is raised, so no finalized pointer stays behind and
        // the next call prepares anew.
        kept_[slot] = nullptr;
        sqlite3_reset(stmt);
        sqlite3_finalize(stmt);
        FailSqlite(db_, rc, source, sql);
    }
    // Reset right away rather than before the next run, so that the idle statement holds no lock
    // in the meantime.
    sqlite3_reset(stmt);
}

// To be called after a change of the tables' design. Cached shapes, descriptions, defaults and
// idle statements are dropped, and the raised count goes along with each request to counters. The
// issued and unstored numbers are kept, so a number already handed out is not given again.
void Connection::schemaChanged()
{
    ++schemaChanges;
    shapes.clear();
    writeStatements.clear();
    tables_.clear();
    defaults_.clear();
    finalizePool();
}

void Connection::finishReaders()
{
    const std::vector<StatementUser*> users = users_;
    for (StatementUser* u : users)
        u->finishReading();
}

// Descriptions are cached under the lower-cased name asked for. A caller holding the shared
// pointer keeps its description even after schemaChanged has emptied the cache.
std::shared_ptr<const TableInfo> Connection::table(const QString& name)
{
    const QString key = name.toLower();
    if (auto it = tables_.find(key); it != tables_.end())
        return *it;
    auto info = std::make_shared<TableInfo>();
    StatementLease stmt(*this, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
                        SrcDatabase);
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(stmt, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    QString createSql;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        info->name = columnText(stmt, 0);
        createSql = columnText(stmt, 1);
    }
    stmt.giveBack();
    // An empty name means that the query found no row; a description is cached only for a table
    // that exists.
    if (info->name.isEmpty())
        Fail(err::InputTableNotFound, SrcDatabase, name);
    info->key = info->name.toLower();
    stmt = StatementLease(*this, QStringLiteral("PRAGMA table_info(%1)").arg(QuoteName(info->name)), SrcDatabase);
    int pkColumns = 0, pkAt = -1;
    // The columns of table_info used here are 1 for the name, 2 the declared type, 3 the not-null
    // flag, 4 the default and 5 the place in the primary key.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        TableInfo::Column c;
        c.name = columnText(stmt, 1);
        const QByteArray declared = columnText(stmt, 2).toUtf8();
        c.type = ParseDeclaredType(declared.constData());
        c.notNull = sqlite3_column_int(stmt, 3) != 0;
        // The default arrives as SQL text, quotes included, and is worked out later by
        // defaultValue. NULL here means that no default was declared.
        if (sqlite3_column_type(stmt, 4) != SQLITE_NULL)
            c.defaultSql = columnText(stmt, 4);
        // The place in the key counts from 1, and 0 means the column is not part of it. Only a
        // type declared exactly INTEGER is remembered, because SQLite makes no other one an alias
        // of the rowid.
        if (sqlite3_column_int(stmt, 5) > 0) {
            ++pkColumns;
            if (declared.trimmed().toUpper() == "INTEGER")
                pkAt = int(info->columns.size());
        }
        info->columns.push_back(c);
    }
    stmt.giveBack();
    // A counter is the engine's own numbered key; a plain INTEGER key of
    // another program's design holds the values that program gives it.
    const bool numbered = createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    // The key must be this one column as well, since an INTEGER inside a key of several columns is
    // not the rowid. The parser reads INTEGER as a plain dbLong, so the counter flag has to be set
    // here.
    if (pkColumns == 1 && pkAt >= 0 && numbered) {
        info->counterColumn = pkAt;
        info->columns[size_t(pkAt)].type.counter = true;
    }
    tables_.insert(key, info);
    return info;
}

// Gives the number after the highest one known from three places: those already issued here,
// sqlite_sequence, and the table's largest rowid. With 7 issued, 5 in the sequence and 9 in the
// table, the result is 10. The number is noted as unstored until counterStored hears of it.
int64_t Connection::nextCounter(const TableInfo& t)
{
    const QString& key = t.key;
    // Numbers issued but not yet in the file count too, or two new records opened before either is
    // saved would get the same one.
    int64_t highest = issuedCounters_.value(key, 0);
    // The file's one writer knows its keys from the last time it read them.
    const bool known = options_.exclusive && !options_.readOnly;
    if (known)
        if (const std::optional<int64_t> stored = counters.highest(db_, key, schemaChanges)) {
            // The remembered value covers only what the file holds, so it may lie below the
            // numbers issued since.
            highest = std::max(highest, *stored);
            issuedCounters_[key] = highest + 1;
            unstoredCounters_[key] = {t.name, highest + 1};
            return highest + 1;
        }
    int64_t stored = 0;
    bool read = true;
    auto readMax = [&](const QString& sql, bool bindName) {
        StatementLease stmt;
        try {
            stmt = StatementLease(*this, sql, SrcRecordset);
        } catch (const RtError&) {
            return;   // no sqlite_sequence yet
        }
        const QByteArray n = t.name.toUtf8();
        if (bindName)
            sqlite3_bind_text(stmt, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(stmt);
        // max(rowid) of an empty table is NULL and leaves stored at 0, so its first number is 1.
        if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
            stored = std::max<int64_t>(stored, sqlite3_column_int64(stmt, 0));
        // A step that ends in an error clears read, and the possibly low maximum is then not
        // remembered for later calls.
        read = read && (rc == SQLITE_ROW || rc == SQLITE_DONE);
    };
    // The sequence still knows the numbers of deleted rows, which the largest rowid alone would
    // allow to be given again.
    readMax(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1"), true);
    readMax(QStringLiteral("SELECT max(rowid) FROM %1").arg(QuoteName(t.name)), false);
    // Remembers stored and not highest, because the numbers only issued are tracked separately in
    // issuedCounters_.
    if (known && read)
        counters.remember(db_, key, schemaChanges, stored);
    highest = std::max(highest, stored);
    issuedCounters_[key] = highest + 1;
    unstoredCounters_[key] = {t.name, highest + 1};
    return highest + 1;
}

// Raises sqlite_sequence to the numbers handed out but not stored, so that AUTOINCREMENT does not
// give them out again. The entries remain afterwards; repeating the call changes nothing, because
// the sequence is never lowered.
void Connection::reserveCounters()
{
    for (auto it = unstoredCounters_.cbegin(); it != unstoredCounters_.cend(); ++it) {
        // This is the table's name as the schema spells it, not the lower-cased key, because
        // sqlite_sequence compares names with regard to case.
        const QByteArray name = it->first.toUtf8();
        const auto mark = [&](const QString& sql) {
            StatementLease stmt(*this, sql, SrcDatabase);
            sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 2, it->second);
            const int rc = sqlite3_step(stmt);
            if (rc != SQLITE_DONE) {
                stmt.discard();
                FailSqlite(db_, rc, SrcDatabase, sql);
            }
            return sqlite3_changes(db_);
        };
        // No changed row means either that the table has no entry yet or that its number is high
        // enough. The INSERT's own condition tells the two apart: with 12 stored and 10 to
        // reserve, neither statement changes anything.
        if (mark(QStringLiteral("UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2")) == 0)
            mark(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 "
                                "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?1)"));
    }
}

void Connection::counterStored(const TableInfo& t, int64_t value)
{
    const auto it = unstoredCounters_.find(t.key);
    // The reservation ends only when the stored number reaches it. After 8 and 9 were issued,
    // storing 8 keeps the entry for 9.
    if (it != unstoredCounters_.end() && it->second <= value)
        unstoredCounters_.erase(it);
}

// Works out a column's default once and keeps it until schemaChanged. The column must be a valid
// index into t.columns. A column without a default gives Null, and that is cached as well.
Variant Connection::defaultValue(const TableInfo& t, int column)
{
    const QString& key = t.key;
    auto& cache = defaults_[key];
    if (auto it = cache.find(column); it != cache.end())
        return *it;
    const TableInfo::Column& c = t.columns[size_t(column)];
    Variant value = Variant::Null();
    if (!c.defaultSql.isEmpty()) {
        // The default is an SQL expression, so SQLite evaluates it as a one-row SELECT, and
        // FromStored then gives the result the column's type.
        const StatementLease stmt(*this, QStringLiteral("SELECT ") + c.defaultSql, SrcRecordset);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            value = FromStored(sqlite3_column_type(stmt, 0), sqlite3_column_int64(stmt, 0), sqlite3_column_double(stmt, 0),
                               reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0),
                               c.type);
    }
    cache.insert(column, value);
    return value;
}

// Plain pointers are kept, which close and finishReaders later call through, so a user has to be
// removed before it is destroyed.
void Connection::addUser(StatementUser* user)
{
    users_.push_back(user);
}

// Removing a user that is not in the list changes nothing.
void Connection::removeUser(StatementUser* user)
{
    users_.erase(std::remove(users_.begin(), users_.end(), user), users_.end());
}

} // namespace dao::detail
