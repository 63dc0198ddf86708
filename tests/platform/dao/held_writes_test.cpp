#include "dao_test_db.h"

#include <gtest/gtest.h>

using namespace dao;

namespace {

int32_t count(Database& db, const QString& where)
{
    RecordsetPtr rs = db.OpenRecordset(QStringLiteral("select count(*) from item where ") + where);
    return CLng(rs->Fields(0));
}

} // namespace

// A set that has written rows and is still open lets the file go when its
// database closes, and what it wrote is there when the file opens again.
TEST(HeldWrites, SetsThatWroteLetTheFileGoWhenTheDatabaseCloses)
{
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "edited" : "added");
        TestDb t;
        t.addItems(2);
        RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("select * from item"));
        if (edit)
            rs->MoveFirst();
        for (int i = 0; i < 2; ++i) {
            if (edit)
                rs->Edit();
            else
                rs->AddNew();
            rs->Fields(QStringLiteral("note")) = Variant("written");
            rs->Update();
            if (edit)
                rs->MoveNext();
        }
        t.db->Close();
        rs.reset();
        t.db.reset();
        DatabasePtr again;
        ASSERT_NO_THROW(again = DBEngine().OpenDatabase(t.path, true, false, t.connect()));
        EXPECT_EQ(count(*again, QStringLiteral("note = 'written'")), 2);
    }
}

// A set goes on writing rows the same way after a rolled-back line and a
// change of the table's columns.
TEST(HeldWrites, WritingGoesOnAfterARollbackAndASchemaChange)
{
    TestDb t;
    RecordsetPtr rs = t.db->OpenRecordset(QStringLiteral("item"));
    const auto add = [&](const char* name) {
        rs->AddNew();
        rs->Fields(QStringLiteral("name")) = Variant(name);
        rs->Update();
    };
    add("kept1");
    t.db->BeginTrans();
    t.db->BeginTrans();
    add("dropped");
    t.db->Rollback();
    add("kept2");
    t.db->CommitTrans();
    t.db->Execute(QStringLiteral("ALTER TABLE item ADD COLUMN extra TEXT (4)"));
    add("kept3");
    EXPECT_EQ(count(*t.db, QStringLiteral("name in ('kept1', 'kept2', 'kept3')")), 3);
    EXPECT_EQ(count(*t.db, QStringLiteral("name = 'dropped'")), 0);
}
