#include "dao_test_db.h"

#include "platform/dao/transaction.h"

#include <gtest/gtest.h>

using namespace dao;

namespace {

int32_t items(Database& db)
{
    RecordsetPtr rs = db.OpenRecordset(QStringLiteral("select count(*) from item"));
    return CLng(rs->Fields(0));
}

void insert(Database& db, const char* name)
{
    db.Execute(QStringLiteral("INSERT INTO item (name, code) VALUES (?, 1)"), Params{Variant(QString::fromLatin1(name))});
}

} // namespace

// How the change leaves its scope decides what stays: a commit keeps every
// statement, an error or a plain return without one keeps none.
TEST(Transaction, KeepsTheChangeOnlyWhenCommitted)
{
    struct Case {
        const char* what;
        bool commit;
        bool raise;
        int32_t left;
    };
    for (const Case& c : {Case{"committed", true, false, 2}, Case{"an error on its way out", false, true, 0},
                          Case{"left without a commit", false, false, 0}}) {
        SCOPED_TRACE(c.what);
        TestDb t;
        try {
            Transaction change(*t.db);
            t.db->Execute(QStringLiteral("INSERT INTO item (name) VALUES ('a')"));
            t.db->Execute(QStringLiteral("INSERT INTO item (name) VALUES ('b')"));
            if (c.raise)
                throw RtError(5, QStringLiteral("stop"));
            if (c.commit)
                change.Commit();
        } catch (const RtError& e) {
            EXPECT_EQ(e.number(), 5);
        }
        EXPECT_EQ(items(*t.db), c.left);
        // Nothing is left open: a commit now has no transaction to end.
        EXPECT_EQ(EngineErrorOf([&] { t.db->CommitTrans(); }), err::NoTransaction);
    }
}

// The error that ended the change is the one the caller gets, and the
// engine's list still names it, even when the rollback fails as well.
TEST(Transaction, ARollbackThatFailsLeavesTheFirstErrorStanding)
{
    for (bool closedMeanwhile : {false, true}) {
        SCOPED_TRACE(closedMeanwhile ? "the rollback fails" : "the rollback succeeds");
        TestDb t;
        int number = 0;
        try {
            Transaction change(*t.db);
            insert(*t.db, "a");
            try {
                insert(*t.db, "b");   // the same unique code
            } catch (const RtError&) {
                if (closedMeanwhile)
                    t.db->Close();   // the rollback on the way out raises 3420
                throw;
            }
        } catch (const RtError& e) {
            number = e.number();
        }
        EXPECT_EQ(number, err::DuplicateKey);
        ASSERT_EQ(DBEngine().Errors().size(), 1u);
        EXPECT_EQ(DBEngine().Errors()[0].Number, err::DuplicateKey);
        if (closedMeanwhile)
            t.db = DBEngine().OpenDatabase(t.path, true, false, t.connect());
        EXPECT_EQ(items(*t.db), 0);
    }
}

// An inner change rolled back leaves the outer one's statements to its own commit.
TEST(Transaction, NestedChangesRollBackAlone)
{
    TestDb t;
    {
        Transaction outer(*t.db);
        t.db->Execute(QStringLiteral("INSERT INTO item (name) VALUES ('outer')"));
        try {
            Transaction inner(*t.db);
            t.db->Execute(QStringLiteral("INSERT INTO item (name) VALUES ('inner')"));
            throw RtError(5, QStringLiteral("stop"));
        } catch (const RtError&) {
        }
        outer.Commit();
    }
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select name from item"));
    EXPECT_EQ(CStr(rs->Fields(0)), QStringLiteral("outer"));
    EXPECT_EQ(items(*t.db), 1);
}
