// A program that dies after a commit, without closing its catalogue: the next
// opener finds every committed row and nothing of the uncommitted work.

#include "dao_test_db.h"
#include "support/integrity_check.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <random>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

int32_t CountItems(dao::Database& db)
{
    dao::RecordsetPtr rs = db.OpenRecordset(QStringLiteral("select * from item"));
    if (rs->Eof())
        return 0;
    rs->MoveLast();
    return rs->RecordCount();
}

TEST(CrashSafety, CommittedRowsSurviveAProgramThatDiesWithoutClosing)
{
    TestDb t;
    t.addItems(5);
    t.db->Close();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 1;
        try {
            dao::DatabasePtr db = dao::DBEngine().OpenDatabase(t.path, true, false, t.connect());
            t.db.reset();
            db->BeginTrans();
            db->Execute(QStringLiteral("INSERT INTO item (name, qty) VALUES ('kept', 1)"));
            db->CommitTrans();
            db->BeginTrans();
            db->Execute(QStringLiteral("INSERT INTO item (name, qty) VALUES ('lost', 2)"));
            code = 0;
        } catch (...) {
        }
        _exit(code);  // dies here: no rollback, no close
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    dao::DatabasePtr db = dao::DBEngine().OpenDatabase(t.path, true, false, t.connect());
    EXPECT_EQ(CountItems(*db), 6);
    dao::RecordsetPtr kept = db->OpenRecordset(QStringLiteral("select * from item where name = 'kept'"));
    EXPECT_FALSE(kept->Eof());
    dao::RecordsetPtr lost = db->OpenRecordset(QStringLiteral("select * from item where name = 'lost'"));
    EXPECT_TRUE(lost->Eof());
    db->Close();
    EXPECT_FALSE(QFileInfo::exists(t.path + QStringLiteral("-wal")));
}

} // namespace

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAt(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

quint32 bigEndian32(const QByteArray& b, qint64 at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// A child adds rows, commits and dies: every committed page is in the log only.
void commitInChildAndDie(const TestDb& t, int rows)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 1;
        dao::DatabasePtr db;
        try {
            db = dao::DBEngine().OpenDatabase(t.path, true, false, t.connect());
            db->BeginTrans();
            for (int i = 0; i < rows; ++i)
                db->Execute(QStringLiteral("INSERT INTO item (name, note) VALUES ('late', ?)"),
                            dao::Params{Variant(QString(300, QLatin1Char('n')))});
            db->CommitTrans();
            code = 0;
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

// A compaction of a damaged catalogue is refused as damaged: no copy, the
// file byte for byte as it was and no log left beside it.
void expectCompactionRefused(TestDb& t, const QByteArray& damaged)
{
    const QString dst = t.folder.file(QStringLiteral("data.compacted"));
    EXPECT_EQ(EngineErrorOf([&] {
                  dao::DBEngine().CompactDatabase(t.path, dst, dao::dbLangGeneral + t.connect(), 0, t.connect());
              }),
              dao::err::CorruptDatabase);
    EXPECT_FALSE(QFileInfo::exists(dst));
    EXPECT_EQ(fileBytes(t.path), damaged);
    for (const char* log : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(t.path + QLatin1String(log))) << log;
}

} // namespace

// A crash in the middle of a checkpoint: the newest first page, counting
// pages the file does not have yet, is already in the file; the rest is in
// the log. SQLite reads the pair whole, so the engine must open it.
TEST(CrashSafety, CatalogueKilledDuringACheckpointOpensWithEveryCommittedRow)
{
    TestDb t;
    t.addItems(5);
    t.db->Close();
    commitInChildAndDie(t, 400);

    const QString wal = t.path + QStringLiteral("-wal");
    const QByteArray log = fileBytes(wal);
    ASSERT_GT(log.size(), 32);
    const quint32 pageSize = bigEndian32(log, 8);
    qint64 newestFirstPage = -1;
    for (qint64 at = 32; at + 24 + qint64(pageSize) <= log.size(); at += 24 + pageSize)
        if (bigEndian32(log, at) == 1)
            newestFirstPage = at + 24;
    ASSERT_GE(newestFirstPage, 0);
    const QByteArray firstPage = log.mid(newestFirstPage, int(pageSize));
    writeAt(t.path, 4096, firstPage);
    ASSERT_LT(QFileInfo(t.path).size() - 4096, qint64(pageSize) * bigEndian32(firstPage, 28));

    dao::DatabasePtr db = dao::DBEngine().OpenDatabase(t.path, true, false, t.connect());
    EXPECT_EQ(CountItems(*db), 405);
    db->Close();
    EXPECT_EQ(IntegrityCheck(t.path), QStringLiteral("ok"));
    EXPECT_FALSE(QFileInfo::exists(t.path + QStringLiteral("-wal")));
}

// Pages with random bytes: the open and the compaction name the damage and
// leave the file as it is.
TEST(CrashSafety, DamagedPagesAreRefusedAsDamagedAndLeftAlone)
{
    struct Case {
        const char* what;
        std::vector<int> pages;   // SQLite pages, 1 is the first
    };
    const Case cases[] = {
        {"one leaf page", {12}},
        {"two pages apart", {5, 30}},
        {"four pages in a row", {20, 21, 22, 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDb t;
        t.addItems(3000);
        t.closeFile();
        std::mt19937 random(7);
        for (int page : c.pages) {
            QByteArray noise(4096, '\0');
            for (char& b : noise)
                b = char(random());
            writeAt(t.path, 4096 + qint64(page - 1) * 4096, noise);
        }
        const QByteArray damaged = fileBytes(t.path);
        try {
            dao::DBEngine().OpenDatabase(t.path, true, false, t.connect());
            ADD_FAILURE() << "opened";
        } catch (const RtError& e) {
            EXPECT_EQ(e.number(), dao::err::CorruptDatabase);
        }
        expectCompactionRefused(t, damaged);
    }
}

// The pages checked beside the reads that follow the open: the first write
// waits for the verdict. Damaged pages refuse that write and every later wait
// as damaged, with nothing written; sound ones let it go in and the file is
// held as after any exclusive open.
TEST(CrashSafety, APageCheckBesideTheReadsHoldsTheFirstWrite)
{
    struct Write {
        const char* what;
        std::function<void(dao::Database&)> step;
    };
    const Write writes[] = {
        {"a statement", [](dao::Database& db) { db.Execute(QStringLiteral("UPDATE item SET qty = 7 WHERE id = 1")); }},
        {"a transaction",
         [](dao::Database& db) {
             db.BeginTrans();
             db.Execute(QStringLiteral("INSERT INTO item (name, qty) VALUES ('more', 1)"));
             db.CommitTrans();
         }},
        {"a new row through a recordset",
         [](dao::Database& db) {
             dao::RecordsetPtr rs = db.OpenRecordset(QStringLiteral("item"));
             rs->AddNew();
             rs->Fields(QStringLiteral("name")) = Variant(QStringLiteral("added"));
             rs->Update();
         }},
    };
    const auto damage = [](const QString& path) {
        std::mt19937 random(11);
        QByteArray noise(4 * 4096, '\0');
        for (char& b : noise)
            b = char(random());
        writeAt(path, 4096 + 19 * 4096, noise);
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        {
            TestDb t;
            t.addItems(3000);
            t.closeFile();
            damage(t.path);
            const QByteArray damaged = fileBytes(t.path);
            dao::DatabasePtr db =
                dao::DBEngine().OpenDatabase(t.path, true, false, t.connect(), dao::PageCheck::WhileReading);
            EXPECT_EQ(EngineErrorOf([&] { w.step(*db); }), dao::err::CorruptDatabase);
            EXPECT_FALSE(db->IsOpen());
            EXPECT_EQ(EngineErrorOf([&] { db->AwaitPageCheck(); }), dao::err::CorruptDatabase);
            db.reset();
            EXPECT_EQ(fileBytes(t.path), damaged);
            EXPECT_FALSE(QFileInfo::exists(t.path + QStringLiteral("-wal")));
        }
        {
            TestDb t;
            t.addItems(30);
            t.closeFile();
            dao::DatabasePtr db =
                dao::DBEngine().OpenDatabase(t.path, true, false, t.connect(), dao::PageCheck::WhileReading);
            EXPECT_EQ(CountItems(*db), 30);
            EXPECT_EQ(EngineErrorOf([&] { w.step(*db); }), 0);
            EXPECT_EQ(EngineErrorOf([&] { db->AwaitPageCheck(); }), 0);
            EXPECT_TRUE(QFileInfo::exists(t.path + QStringLiteral("-wal")));
            EXPECT_EQ(EngineErrorOf([&] { dao::DBEngine().OpenDatabase(t.path, true, false, t.connect()); }),
                      dao::err::FileInUse);
            db->Close();
            EXPECT_EQ(IntegrityCheck(t.path), QStringLiteral("ok"));
        }
    }
    // A log beside the file is applied by the first read: the check runs at
    // the open, before it returns.
    TestDb t;
    t.addItems(3000);
    t.closeFile();
    damage(t.path);
    QFile log(t.path + QStringLiteral("-journal"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    EXPECT_EQ(EngineErrorOf([&] {
                  dao::DBEngine().OpenDatabase(t.path, true, false, t.connect(), dao::PageCheck::WhileReading);
              }),
              dao::err::CorruptDatabase);
}

// A page that no table, index or free list holds: SQLite copies the file
// without a word, only its check names the damage. The compaction goes by
// the check, not by whether the copy came out.
TEST(CrashSafety, DamageTheCopyWouldHideIsRefusedToo)
{
    TestDb t;
    t.addItems(3000);
    t.closeFile();
    const QByteArray before = fileBytes(t.path);
    const quint32 pages = bigEndian32(before, 4096 + 28);
    ASSERT_EQ(qint64(pages) * 4096, before.size() - 4096);
    writeAt(t.path, before.size(), QByteArray(4096, '\0'));
    QByteArray count(4, '\0');
    for (int i = 0; i < 4; ++i)
        count[i] = char((pages + 1) >> (24 - 8 * i));
    writeAt(t.path, 4096 + 28, count);
    ASSERT_NE(IntegrityCheck(t.path), QStringLiteral("ok"));
    const QByteArray damaged = fileBytes(t.path);
    expectCompactionRefused(t, damaged);
}

// A catalogue whose last run died after a commit: the copy holds every
// committed row, and the catalogue is one self-contained file again.
TEST(CrashSafety, CompactingACatalogueWithALeftLogKeepsEveryCommittedRow)
{
    TestDb t;
    t.addItems(5);
    t.closeFile();
    commitInChildAndDie(t, 400);
    ASSERT_TRUE(QFileInfo::exists(t.path + QStringLiteral("-wal")));

    const QString dst = t.folder.file(QStringLiteral("data.compacted"));
    dao::DBEngine().CompactDatabase(t.path, dst, dao::dbLangGeneral + t.connect(), 0, t.connect());
    for (const char* log : {"-wal", "-shm", "-journal"}) {
        EXPECT_FALSE(QFileInfo::exists(t.path + QLatin1String(log))) << log;
        EXPECT_FALSE(QFileInfo::exists(dst + QLatin1String(log))) << log;
    }
    EXPECT_EQ(IntegrityCheck(t.path), QStringLiteral("ok"));
    EXPECT_EQ(IntegrityCheck(dst), QStringLiteral("ok"));
    dao::DatabasePtr copy = dao::DBEngine().OpenDatabase(dst, true, false, t.connect());
    EXPECT_EQ(CountItems(*copy), 405);
}
