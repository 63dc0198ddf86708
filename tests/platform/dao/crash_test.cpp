// A program that dies after a commit, without closing its catalogue: the next
// opener finds every committed row and nothing of the uncommitted work.

#include "dao_test_db.h"

#include <gtest/gtest.h>

#include <QFileInfo>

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
