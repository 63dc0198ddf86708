// The engine at the edges of what the program's statements use, over a real
// catalogue: each case would give a silent wrong result if it went wrong.

#include "catalog_db_fixture.h"

#include <functional>
#include <vector>

namespace {

class EngineEdges : public CatalogDbTest {
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        openSampleCatalogue();
        // Ids and names in different orders: 1 Queen, 2 Acme, 3 Zeta, 4 Beta.
        gDatabase->Execute(QStringLiteral("INSERT INTO vendor (nmvendor, idplatform) VALUES ('Zeta', 2)"));
        gDatabase->Execute(QStringLiteral("INSERT INTO vendor (nmvendor, idplatform) VALUES ('Beta', 1)"));
        gDatabase->Execute(QStringLiteral("UPDATE title SET label = 'L1' WHERE idcd = 1"));
    }
};

// A field's values down the whole set, as "a|b|c".
QString column(dao::Recordset& rs, const QString& name)
{
    QStringList out;
    if (rs.RecordCount() > 0)
        rs.MoveFirst();
    for (; !rs.Eof(); rs.MoveNext())
        out << rs.Fields(name).Value().toString();
    return out.join(QLatin1Char('|'));
}

const std::vector<int> kSetKinds = {dao::dbOpenDynaset, dao::dbOpenSnapshot};

} // namespace

// Column numbers in ORDER BY count the columns the statement names, whether
// the set is updatable or not.
TEST_F(EngineEdges, OrderByColumnNumbersCountTheStatementsColumns)
{
    struct Case {
        const char* sql;
        const char* names;
    };
    const char* byId = "Queen|Acme|Zeta|Beta";
    const char* byName = "Acme|Beta|Queen|Zeta";
    const std::vector<Case> cases = {
        {"select nmvendor, idvendor from vendor order by 2", byId},
        {"select nmvendor, idvendor from vendor order by 1", byName},
        {"select nmvendor, idvendor from vendor order by 2 desc", "Beta|Zeta|Acme|Queen"},
        {"select * from vendor order by 2", byName},
        {"select * from vendor where idvendor > 0 order by 3, 1", "Queen|Beta|Acme|Zeta"},
        {"select nmvendor, idvendor from vendor order by nmvendor desc, 2", "Zeta|Queen|Beta|Acme"},
    };
    for (const Case& c : cases)
        for (int kind : kSetKinds) {
            SCOPED_TRACE(QStringLiteral("%1 (%2)").arg(QLatin1String(c.sql)).arg(kind).toStdString());
            dao::RecordsetPtr rs = gDatabase->OpenRecordset(QString::fromLatin1(c.sql), kind);
            EXPECT_EQ(column(*rs, QStringLiteral("nmvendor")), QLatin1String(c.names));
        }
}

// A set open across a change of the title table's columns reads each field
// by its name after Requery.
TEST_F(EngineEdges, RequeryReadsTheFieldsAgainAfterAColumnChange)
{
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"the label widening", [] { WidenTitleColumn(QStringLiteral("label"), 60); }},
        {"a column dropped", [] { gDatabase->Execute(QStringLiteral("ALTER TABLE title DROP COLUMN idfilesystem")); }},
        {"a column added", [] { gDatabase->Execute(QStringLiteral("ALTER TABLE title ADD COLUMN extra TEXT(5)")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<dao::RecordsetPtr> sets;
        std::vector<QString> before;
        for (int kind : kSetKinds) {
            sets.push_back(gDatabase->OpenRecordset(QStringLiteral("select * from title order by idcd"), kind));
            dao::Recordset& rs = *sets.back();
            before.push_back(column(rs, QStringLiteral("label")) + '/' + column(rs, QStringLiteral("nmcd")) + '/'
                             + column(rs, QStringLiteral("idcd")));
        }
        EXPECT_EQ(before[0], QStringLiteral("L1|TOOLS/A Night at the Opera|Disk Tools/1|2"));
        c.change();
        for (size_t k = 0; k < sets.size(); ++k) {
            SCOPED_TRACE(kSetKinds[k]);
            dao::Recordset& rs = *sets[k];
            rs.Requery();
            EXPECT_EQ(column(rs, QStringLiteral("label")) + '/' + column(rs, QStringLiteral("nmcd")) + '/'
                          + column(rs, QStringLiteral("idcd")),
                      before[k]);
        }
    }
}

// The counter a new row shows once AddNew has started it is the key it is
// stored with, whatever else inserts rows into the table meanwhile.
TEST_F(EngineEdges, TheCounterReadAfterAddNewStaysTheRowsKey)
{
    const std::vector<const char*> others = {
        "INSERT INTO vendor (nmvendor, idplatform) VALUES ('other', 1)",
        "INSERT INTO vendor (nmvendor, idplatform) SELECT nmvendor, idplatform FROM vendor WHERE idvendor = 1",
    };
    for (const char* other : others)
        for (bool inTransaction : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1%2").arg(QLatin1String(other), inTransaction ? " (in a transaction)" : "").toStdString());
            if (inTransaction)
                gDatabase->BeginTrans();
            dao::RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select * from vendor where idvendor = 0"));
            rs->AddNew();
            const int32_t key = CLng(rs->Fields(QStringLiteral("idvendor")).Value());
            rs->Fields(QStringLiteral("nmvendor")) = Variant("added");
            rs->Fields(QStringLiteral("idplatform")) = Variant(int32_t(1));
            gDatabase->Execute(QString::fromLatin1(other));
            const int32_t otherKey = CLng(gDatabase->OpenRecordset(QStringLiteral("select max(idvendor) from vendor"))->Fields(0).Value());
            EXPECT_NO_THROW(rs->Update());
            if (inTransaction)
                gDatabase->CommitTrans();
            EXPECT_NE(otherKey, key);
            dao::RecordsetPtr stored = gDatabase->OpenRecordset(
                QStringLiteral("select nmvendor from vendor where idvendor = ?"), dao::Params{Variant(key)});
            ASSERT_FALSE(stored->Eof());
            EXPECT_EQ(stored->Fields(0).Value().toString(), QStringLiteral("added"));
            gDatabase->Execute(QStringLiteral("DELETE FROM vendor WHERE idvendor > 4"));
        }
}

// Whole numbers beyond what a double holds exactly come back with every digit.
TEST_F(EngineEdges, LargeWholeNumbersKeepEveryDigit)
{
    const std::vector<const char*> numbers = {"9007199254740993", "-9007199254740993", "9223372036854775807",
                                              "-9223372036854775808", "4294967296", "2147483647"};
    for (const char* number : numbers)
        for (int kind : kSetKinds) {
            SCOPED_TRACE(QStringLiteral("%1 (%2)").arg(QLatin1String(number)).arg(kind).toStdString());
            gDatabase->Execute(QStringLiteral("UPDATE title SET TitleID = %1 WHERE idcd = 1").arg(QLatin1String(number)));
            dao::RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select TitleID from title where idcd = 1"), kind);
            const dao::Field f = rs->Fields(QStringLiteral("TitleID"));
            EXPECT_EQ(f.Value().toString(), QLatin1String(number));
            QString text;
            f.ReadText(text);
            EXPECT_EQ(text, QLatin1String(number));
        }
}

// A dynaset read to its end holds a row added through it at its end, and
// counts it, whether or not the row meets the set's condition.
TEST_F(EngineEdges, ARowAddedAfterMoveLastIsInTheSetAtItsEnd)
{
    const std::vector<const char*> sets = {"select * from vendor", "select * from vendor where idplatform = 1",
                                           "select * from vendor where idplatform = 2",
                                           "select nmvendor, idplatform from vendor order by nmvendor"};
    for (const char* sql : sets) {
        SCOPED_TRACE(sql);
        dao::RecordsetPtr rs = gDatabase->OpenRecordset(QString::fromLatin1(sql), dao::dbOpenDynaset);
        rs->MoveLast();
        const int32_t before = rs->RecordCount();
        const QString names = column(*rs, QStringLiteral("nmvendor"));
        rs->MoveLast();
        const QString last = rs->Fields(QStringLiteral("nmvendor")).Value().toString();
        rs->AddNew();
        rs->Fields(QStringLiteral("nmvendor")) = Variant("Added");
        rs->Fields(QStringLiteral("idplatform")) = Variant(int32_t(1));
        rs->Update();
        EXPECT_EQ(rs->RecordCount(), before + 1);
        EXPECT_EQ(rs->Fields(QStringLiteral("nmvendor")).Value().toString(), last);   // still where it stood
        rs->MoveLast();
        EXPECT_EQ(rs->Fields(QStringLiteral("nmvendor")).Value().toString(), QStringLiteral("Added"));
        EXPECT_EQ(column(*rs, QStringLiteral("nmvendor")), names + QStringLiteral("|Added"));
        gDatabase->Execute(QStringLiteral("DELETE FROM vendor WHERE nmvendor = 'Added'"));
    }
}
