/*
 * Exercises the database layer on real catalogue files: reading column widths into the gMaxLen
 * globals, widening a title column, and compacting the file. The tests share the globals
 * gDatabase, gDatabasePath and gDatabasePassword. A test builds a catalogue first and sets path
 * and password before OpenMainDatabase, which fills gDatabase; ReadFieldSizes then works on that
 * open database. Compaction instead takes its paths and password as arguments and needs the
 * catalogue closed.
 */
#include "catalog_db_fixture.h"

#include "platform/sys/files.h"

#include <QFileInfo>

using catalog::SchemaOptions;

namespace {

// Names come back in table order, so comparing two results also detects a column that moved.
QStringList titleColumns()
{
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select * from title"));
    QStringList out;
    for (int i = 0; i < rs->FieldCount(); ++i)
        out << rs->Fields(i).Name();
    return out;
}

// Sorting by idcd gives a fixed row order, so lists taken before and after a change can be
// compared directly.
QStringList labels()
{
    QStringList out;
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select label from title order by idcd"));
    for (; !rs->Eof(); rs->MoveNext())
        out << rs->Fields(QStringLiteral("label")).Value().toString();
    return out;
}

} // namespace

TEST_F(CatalogDbTest, FieldSizesComeFromTheCatalogue)
{
    // The eight sizes all differ, so a width read from the wrong column shows up as a wrong
    // number.
    SchemaOptions odd;
    odd.titleSize = 120;
    odd.labelSize = 20;
    odd.platformSize = 31;
    odd.typeSize = 32;
    odd.specificSize = 33;
    odd.vendorSize = 255;
    odd.mediatypeSize = 35;
    odd.trackNameSize = 64;
    makeCatalog(odd);
    gDatabasePath = programFile(QStringLiteral("data.cdb"));
    gDatabasePassword = fixture::TestPassword;
    OpenMainDatabase();
    ReadFieldSizes();
    EXPECT_EQ(gMaxLenTitle, 120);
    EXPECT_EQ(gMaxLenLabel, 20);
    EXPECT_EQ(gMaxLenPlatform, 31);
    EXPECT_EQ(gMaxLenType, 32);
    EXPECT_EQ(gMaxLenSpecific, 33);
    EXPECT_EQ(gMaxLenVendor, 255);
    EXPECT_EQ(gMaxLenMediatype, 35);
    EXPECT_EQ(gMaxLenTrackName, 64);
}

TEST_F(CatalogDbTest, CatalogueWithoutAColumnCannotBeRead)
{
    makeCatalog();
    gDatabasePath = programFile(QStringLiteral("data.cdb"));
    gDatabasePassword = fixture::TestPassword;
    OpenMainDatabase();
    // Dropped only after the open has succeeded, so the error caught below comes from
    // ReadFieldSizes itself.
    gDatabase->Execute(QStringLiteral("ALTER TABLE title DROP COLUMN label"));
    EXPECT_NE(ErrorOf([] { ReadFieldSizes(); }).number(), 0);
}

TEST_F(CatalogDbTest, WideningTheLabelKeepsEveryLabel)
{
    SchemaOptions old;
    old.labelSize = 20;
    makeCatalog(old);
    gDatabasePath = programFile(QStringLiteral("data.cdb"));
    gDatabasePassword = fixture::TestPassword;
    OpenMainDatabase();
    fixture::AddSampleTitles(*gDatabase);
    // Exactly 20 characters, the full width of the old column, so a copy that loses even one
    // character is noticed.
    gDatabase->Execute(QStringLiteral("UPDATE title SET label = '12345678901234567890' WHERE idcd = 2"));
    // Two more rows follow the samples: one holding NoValueMarker, then one whose label is never
    // assigned and stays Null.
    dao::RecordsetPtr t = gDatabase->OpenRecordset(QStringLiteral("title"));
    t->AddNew();
    t->Fields(QStringLiteral("nmcd")) = Variant("marker");
    t->Fields(QStringLiteral("label")) = Variant(NoValueMarker);
    t->Update();
    t->AddNew();
    t->Fields(QStringLiteral("nmcd")) = Variant("no label");
    t->Update();
    // Lets go of the table's recordset before the widening alters that table.
    t.reset();
    ReadFieldSizes();
    ASSERT_EQ(gMaxLenLabel, 20);
    const QStringList before = labels();

    WidenTitleColumn(QStringLiteral("label"), 32);
    EXPECT_EQ(statusTexts, QStringList{QStringLiteral("Updating Database to new structure")});
    EXPECT_EQ(gMaxLenLabel, 20);   // not read again in this run
    EXPECT_EQ(labels(), before);
    // labels() compares text only, so the raw values are read here to prove that Null stays Null
    // and the marker stays the marker. The Null row was added last, hence MoveLast first and then
    // one step back.
    dao::RecordsetPtr kinds = gDatabase->OpenRecordset(QStringLiteral("select label from title order by idcd"));
    kinds->MoveLast();
    EXPECT_TRUE(kinds->Fields(QStringLiteral("label")).Value().isNull());
    kinds->MovePrevious();
    EXPECT_EQ(kinds->Fields(QStringLiteral("label")).Value(), Variant(NoValueMarker));
    // The widened label is a newly added column, so it ends up last, and the temporary column must
    // be gone.
    EXPECT_EQ(titleColumns().last(), QStringLiteral("label"));
    EXPECT_FALSE(titleColumns().contains(QStringLiteral("templabel")));

    // The next start reads 32 and can store longer labels.
    gDatabase->Close();
    OpenMainDatabase();
    ReadFieldSizes();
    EXPECT_EQ(gMaxLenLabel, 32);
    // The new limit is tested on both sides: 32 characters are stored, 33 are refused with
    // FieldTooSmall.
    gDatabase->Execute(QStringLiteral("UPDATE title SET label = '%1' WHERE idcd = 1").arg(QString(32, QLatin1Char('L'))));
    EXPECT_EQ(ErrorOf([] { gDatabase->Execute(QStringLiteral("UPDATE title SET label = '%1' WHERE idcd = 1")
                                                  .arg(QString(33, QLatin1Char('L')))); })
                  .number(),
              dao::err::FieldTooSmall);
}

TEST_F(CatalogDbTest, FailedWideningLeavesTheOldColumn)
{
    makeCatalog();
    gDatabasePath = programFile(QStringLiteral("data.cdb"));
    gDatabasePassword = fixture::TestPassword;
    OpenMainDatabase();
    fixture::AddSampleTitles(*gDatabase);
    // This label is 20 characters long, so it fits the default width of 32 but not the 10 asked
    // for below.
    gDatabase->Execute(QStringLiteral("UPDATE title SET label = 'a label of 20 chars.' WHERE idcd = 1"));
    const QStringList columns = titleColumns();
    const QStringList before = labels();
    // Ten characters cannot hold the labels: a step fails part-way.
    EXPECT_EQ(ErrorOf([] { WidenTitleColumn(QStringLiteral("label"), 10); }).number(), dao::err::FieldTooSmall);
    // Equal lists mean that label kept its position and that no temporary column was left behind.
    EXPECT_EQ(titleColumns(), columns);
    EXPECT_EQ(labels(), before);
    ReadFieldSizes();
    EXPECT_EQ(gMaxLenLabel, 32);
}

TEST_F(CatalogDbTest, CompactionKeepsDataAndPasswordAndReplacesTheFileInOneStep)
{
    makeCatalog();
    gDatabasePath = programFile(QStringLiteral("data.cdb"));
    gDatabasePassword = fixture::TestPassword;
    OpenMainDatabase();
    fixture::AddSampleTitles(*gDatabase);
    // Compaction reports error 3045 while the catalogue is open, so the connection is closed and
    // released first.
    gDatabase->Close();
    gDatabase.reset();
    const QString compacted = CompactionFilePath();
    EXPECT_EQ(compacted, programFile(QStringLiteral("data.compacted")));
    // An empty result means success; failures come back as number, bar, text and a closing tab.
    EXPECT_EQ(CompactDatabaseFile(gDatabasePath, compacted, gDatabasePassword), QString());
    ReplaceWithCompacted(compacted, gDatabasePath);
    EXPECT_FALSE(QFileInfo::exists(compacted));
    // Opening with the unchanged gDatabasePassword shows that the compacted file kept its
    // password.
    OpenMainDatabase();
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select count(*) from Tracks"));
    EXPECT_EQ(CLng(rs->Fields(0)), 3);
}

TEST_F(CatalogDbTest, CompactionErrorsAreListedAndTheCatalogueStays)
{
    makeCatalog();
    const QString path = programFile(QStringLiteral("data.cdb"));
    const QString compacted = programFile(QStringLiteral("data.compacted"));
    const QByteArray catalogue = fixture::FileBytes(path);
    // A file already at the destination makes compaction stop with 3204 instead of overwriting it.
    WriteBytes(compacted, 0, QByteArray("left over from an earlier run"));
    EXPECT_EQ(CompactDatabaseFile(path, compacted, fixture::TestPassword), QStringLiteral("3204|Database already exists.\t"));
    // With the leftover gone, the next call gets as far as the password check.
    Kill(compacted);
    EXPECT_EQ(CompactDatabaseFile(path, compacted, QStringLiteral("wrong")), QStringLiteral("3031|Not a valid password.\t"));
    EXPECT_FALSE(QFileInfo::exists(compacted));
    EXPECT_EQ(fixture::FileBytes(path), catalogue);
    // The catalogue held open by someone else cannot be compacted either.
    gDatabasePath = path;
    // The open connection that blocks compaction is this test's own gDatabase.
    gDatabasePassword = fixture::TestPassword;
    OpenMainDatabase();
    EXPECT_EQ(CompactDatabaseFile(path, compacted, fixture::TestPassword),
              QStringLiteral("3045|Could not use '%1'; file already in use.\t").arg(path));
}
