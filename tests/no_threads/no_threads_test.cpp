// A machine short of threads (a full pids limit): every pthread_create is
// refused by a preloaded shim. The work meant for another thread runs on
// the calling one, and nothing ends the program.

#include "core/catalog_db.h"
#include "platform/dao/dao_test_db.h"
#include "platform/runtime/threads.h"
#include "support/integrity_check.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace dao;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Random bytes over four pages inside the item table.
void damage(const QString& path)
{
    std::mt19937 random(11);
    QByteArray noise(4 * 4096, '\0');
    for (char& b : noise)
        b = char(random());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(4096 + 19 * 4096));
    ASSERT_EQ(f.write(noise), noise.size());
}

int32_t countItems(Database& db)
{
    RecordsetPtr rs = db.OpenRecordset(QStringLiteral("select count(*) from item"));
    return CLng(rs->Fields(0));
}

qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
}

} // namespace

TEST(NoThreads, TheShimRefusesEveryThread)
{
    EXPECT_THROW(std::thread([] {}).join(), std::system_error);
    EXPECT_FALSE(StartThread([] {}).joinable());
}

TEST(NoThreads, WorkMeantForAnotherThreadRunsOnTheCallingOne)
{
    std::thread::id on;
    RunAside([&] { on = std::this_thread::get_id(); });
    EXPECT_EQ(on, std::this_thread::get_id());
    std::vector<int> runs(4);
    EXPECT_EQ(RunOnThreads(4, [&](unsigned k) { ++runs[k]; }), 1u);
    EXPECT_EQ(runs, (std::vector<int>{1, 0, 0, 0}));
}

// The check meant to run beside the first reads runs before the open
// returns: a sound file opens and takes writes; a damaged one is refused at
// the open, byte for byte as it was, and nothing of it stays held.
TEST(NoThreads, ThePageCheckRunsAtTheOpen)
{
    TestDb t;
    t.addItems(3000);
    t.closeFile();
    {
        DatabasePtr db = DBEngine().OpenDatabase(t.path, true, false, t.connect(), PageCheck::WhileReading);
        EXPECT_EQ(countItems(*db), 3000);
        db->Execute(QStringLiteral("INSERT INTO item (name) VALUES ('more')"));
        EXPECT_EQ(EngineErrorOf([&] { db->AwaitPageCheck(); }), 0);
        db->Close();
    }
    EXPECT_EQ(IntegrityCheck(t.path), QStringLiteral("ok"));
    damage(t.path);
    const QByteArray damaged = fileBytes(t.path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(EngineErrorOf([&] { DBEngine().OpenDatabase(t.path, true, false, t.connect(), PageCheck::WhileReading); }),
                  err::CorruptDatabase);
    }
    EXPECT_EQ(fileBytes(t.path), damaged);
}

// The compaction checks the source on the calling thread: a sound file is
// copied, a damaged one refused as damaged without a copy.
TEST(NoThreads, TheCompactionChecksOnTheCallingThread)
{
    TestDb t;
    t.addItems(3000);
    t.closeFile();
    const QString copy = t.folder.file(QStringLiteral("copy.cdb"));
    DBEngine().CompactDatabase(t.path, copy, dbLangGeneral + t.connect(), dbVersion40, t.connect());
    EXPECT_EQ(IntegrityCheck(copy), QStringLiteral("ok"));
    damage(t.path);
    const QString second = t.folder.file(QStringLiteral("second.cdb"));
    EXPECT_EQ(EngineErrorOf([&] { DBEngine().CompactDatabase(t.path, second, dbLangGeneral + t.connect(), 0, t.connect()); }),
              err::CorruptDatabase);
    EXPECT_FALSE(QFileInfo::exists(second));
}

// The compacted file takes the catalogue's place, and the old file's last
// descriptor is closed on the calling thread.
TEST(NoThreads, TheCompactedFileReplacesTheCatalogue)
{
    TempFolder folder;
    const QString catalog = folder.file(QStringLiteral("data.cdb"));
    const QString compacted = folder.file(QStringLiteral("data.compacted"));
    writeFile(catalog, QByteArray("old"));
    writeFile(compacted, QByteArray("new"));
    const qsizetype before = openDescriptors();
    ReplaceWithCompacted(compacted, catalog);
    EXPECT_EQ(fileBytes(catalog), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(compacted));
    EXPECT_EQ(openDescriptors(), before);
}

// Runs itself again with the shim preloaded, unless it is already.
int main(int argc, char** argv)
{
    const char* preloaded = std::getenv("LD_PRELOAD");
    if (!preloaded || !std::strstr(preloaded, REFUSE_THREADS)) {
        std::string preload = REFUSE_THREADS;
        if (preloaded && *preloaded)
            preload += std::string(":") + preloaded;
        setenv("LD_PRELOAD", preload.c_str(), 1);
        execv("/proc/self/exe", argv);
        std::perror("execv");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
