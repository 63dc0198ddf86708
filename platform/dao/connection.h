#pragma once

#include "platform/dao/column_type.h"
#include "platform/dao/counter_cache.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dao {
struct RecordsetShape;
}

namespace dao::detail {

// SQLite's check of every page of a file on a read-only connection and a
// thread of their own, while another connection of this process reads it.
class PageCheckThread {
public:
    PageCheckThread() = default;
    ~PageCheckThread() { wait(); }
    PageCheckThread(const PageCheckThread&) = delete;
    PageCheckThread& operator=(const PageCheckThread&) = delete;

    // Starts the check on a thread of its own; false when no thread can be
    // had (nothing runs then).
    bool start(const QString& path);
    // The check on the calling thread, where no thread could be had.
    void runHere(const QString& path);
    bool running() const { return worker_.joinable(); }
    void wait();
    // After wait: whether a check ran and found the pages sound.
    bool ran() const { return rc_ != 0; }
    bool sound() const;
    // Waits and raises what the check found: 3049 for damaged pages, the
    // open's error for a file SQLite cannot read; nothing for sound pages.
    void raiseVerdict(const QString& path);

private:
    std::thread worker_;
    int rc_ = 0;   // SQLite's result, 0 until a check ran; read after the thread ended
    bool sound_ = false;
};

// A read-only connection of its own to a catalogue-format file, with the
// engine's text rules, for reading beside another connection of this
// process; nothing (and SQLite's error in *rc) when it does not open.
sqlite3* OpenReader(const QByteArray& path, int* rc);

// The open's error for an engine error met while opening or checking a
// file: one SQLite cannot read as a database is of an unrecognized format,
// a locked one in use; 0 where the error stands as it is.
int OpenRefusal(int number);

// A table's columns as the engine needs them for writing rows.
struct TableInfo {
    struct Column {
        QString name;
        ColumnType type;
        QString defaultSql;   // "" when the column has no default
        bool notNull = false;
    };
    QString name;             // as the schema spells it
    QString key;              // the name in lower case, as the connection's tables are kept
    std::vector<Column> columns;
    int counterColumn = -1;   // the automatically numbered key, -1 when none
    int columnIndex(const QString& column) const;
};

// Something holding a running statement on the connection (an open recordset).
class StatementUser {
public:
    virtual ~StatementUser() = default;
    // Read what is left and let go of the statement (before schema changes
    // and rollbacks, which would disturb it).
    virtual void finishReading() = 0;
    // The connection closes: drop the statement, every later use fails.
    virtual void detach() = 0;
};

// One open SQLite connection to a catalogue-format file.
class Connection {
public:
    struct Options {
        bool exclusive = false;
        bool readOnly = false;
        bool create = false;
        bool fastWrites = true;   // WAL for exclusive read-write opens
        // An exclusive read-write open of a file without a log may check its
        // pages on a second connection while this one reads; the check ends
        // before the first write (or awaitPageCheck).
        bool checkWhileReading = false;
    };
    // Opens the file (its header already checked by the caller, who hands
    // over the locked descriptor).
    Connection(const QString& path, int lockedFd, const Options& options);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    sqlite3* db() const { return db_; }
    const QString& path() const { return path_; }
    bool readOnly() const { return options_.readOnly; }
    void close();
    // Waits for a page check begun at open and raises its verdict (3049
    // damaged, 3343 unreadable; the connection is closed then). Every later
    // call raises the same again; nothing when the pages are sound.
    void awaitPageCheck();
    // Whether the file is still read on a shared lock beside the page check,
    // with nothing written and no transaction open: then a reader connection
    // of this process reads the same rows of the file's tables as this one.
    bool sharesFile() const;

    // Prepared statements are kept for reuse; release puts one back,
    // discard finalizes one whose step failed. Borrowers hold a
    // StatementLease, which gives it back for them.
    sqlite3_stmt* acquire(const QString& sql, const QString& source);
    void release(sqlite3_stmt* stmt);
    void discard(sqlite3_stmt* stmt);

    // Runs a statement to its end; returns the rows it changed.
    int run(const QString& sql, const QString& source, const std::vector<Variant>& params = {});
    // Runs a statement without values kept prepared in its own slot, out of
    // the pool: a savepoint opened and released for every line of an import.
    void runKept(size_t slot, const QString& sql, const QString& source);
    void schemaChanged();
    // Lets every open recordset read to its end and free its statement.
    void finishReaders();

    // Column information of a table; 3078 when there is no such table.
    std::shared_ptr<const TableInfo> table(const QString& name);
    // The counter value for a new row of a table: above every value handed
    // out so far, stored or not.
    int64_t nextCounter(const TableInfo& table);
    // Counters handed out to rows not stored yet are marked taken in the
    // file before a statement inserts rows, so that a row it numbers gets a
    // key above them; a stored row's counter needs no mark any more.
    void reserveCounters();
    void counterStored(const TableInfo& table, int64_t value);
    // A column's default value, converted to its type.
    Variant defaultValue(const TableInfo& table, int column);

    void addUser(StatementUser* user);
    void removeUser(StatementUser* user);

    int transactionDepth = 0;
    int schemaChanges = 0;    // counts schemaChanged()
    // The fields of the recordsets opened so far, by statement.
    QHash<QString, std::shared_ptr<const RecordsetShape>> shapes;
    // The INSERT and UPDATE statements recordsets built, by table and columns.
    QHash<QString, QString> writeStatements;
    // The tables' highest keys between new rows (an exclusive connection only).
    CounterCache counters;
    int recordsAffected = 0;

private:
    // The start of an exclusive open once the pages are known to be sound.
    void takeFile();
    // A statement from the pool, or prepared.
    sqlite3_stmt* prepared(const QString& sql, const QString& source);
    // Closes without a checkpoint or a journal switch: a damaged file and
    // its log stay exactly as they are.
    void closeUntouched();
    void finalizePool();

    sqlite3* db_ = nullptr;
    QString path_;
    int lockFd_ = -1;
    Options options_;
    QMultiHash<QString, sqlite3_stmt*> pool_;                   // idle statements by their text
    std::vector<sqlite3_stmt*> kept_;                            // by runKept's slot; null until used
    QHash<const sqlite3_stmt*, QString> texts_;                  // the text each statement was made from
    QHash<QString, std::shared_ptr<const TableInfo>> tables_;          // by lower-case name
    QHash<QString, QHash<int, Variant>> defaults_;               // by lower-case table name
    QHash<QString, int64_t> issuedCounters_;                    // by lower-case table name
    QHash<QString, std::pair<QString, int64_t>> unstoredCounters_;   // the same: the table's name, its highest counter not stored
    std::vector<StatementUser*> users_;
    PageCheckThread checker_;
};

// A statement borrowed from a connection, given back to it when the lease
// ends (or earlier, by giveBack), whichever way its holder leaves.
class StatementLease {
public:
    StatementLease() = default;
    StatementLease(Connection& conn, const QString& sql, const QString& source)
        : conn_(&conn), stmt_(conn.acquire(sql, source))
    {
    }
    ~StatementLease() { giveBack(); }
    StatementLease(StatementLease&& other) noexcept : conn_(other.conn_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
    StatementLease& operator=(StatementLease&& other) noexcept
    {
        if (this != &other) {
            giveBack();
            conn_ = other.conn_;
            stmt_ = other.stmt_;
            other.stmt_ = nullptr;
        }
        return *this;
    }
    StatementLease(const StatementLease&) = delete;
    StatementLease& operator=(const StatementLease&) = delete;

    operator sqlite3_stmt*() const { return stmt_; }
    void giveBack()
    {
        if (stmt_)
            conn_->release(stmt_);
        stmt_ = nullptr;
    }
    // Finalized instead of given back: a statement whose step failed.
    void discard()
    {
        if (stmt_)
            conn_->discard(stmt_);
        stmt_ = nullptr;
    }

private:
    Connection* conn_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace dao::detail
