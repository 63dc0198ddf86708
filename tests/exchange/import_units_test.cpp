// The TAB and Deluxe imports on their own, without the import window: a
// catalogue with small columns, a source file, and the rows and counts the
// import gives back.

#include "core/catalog_db.h"
#include "core/shared_state.h"
#include "exchange/import_deluxe.h"
#include "exchange/import_tab_file.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/dialogs.h"

#include "support/catalog_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Put in front of a file's bytes, this mark goes with the cases whose text is UTF-8; the unmarked
// cases are encoded with EncodeAnsi instead.
const QByteArray kUtf8Mark("\xEF\xBB\xBF");

// Gives each test an open catalogue in gDatabase and a folder for its source files. The catalogue
// is global state, so it is reset before each new one and again in TearDown.
class ImportUnitTest : public ::testing::Test {
protected:
    void SetUp() override { freshCatalogue(); }
    void TearDown() override
    {
        // No test here scripts an answer, so a message box raised by an import fails the test that
        // caused it.
        EXPECT_TRUE(boxes.unexpected().isEmpty()) << boxes.unexpected().join("; ").toStdString();
        ResetSharedState();
    }

    // A new catalogue with small columns (titles 12, vendors 8, track names
    // 6), type "Rock" with "Classic Rock" and vendor "Queen" of platform 1,
    // and title 1 of disc 1.
    void freshCatalogue()
    {
        ResetSharedState();
        catalog::SchemaOptions sizes;
        sizes.titleSize = 12;
        sizes.vendorSize = 8;
        sizes.trackNameSize = 6;
        // The counter gives each catalogue a file of its own: SetUp makes data1.cdb, the first
        // case of a looping test data2.cdb, and so on, without touching the earlier ones.
        const QString path = folder.file(QString("data%1.cdb").arg(++catalogues));
        fixture::MakeCatalog(path, fixture::TestPassword, sizes);
        gDatabase = fixture::OpenCatalog(path);
        // The rows go in from the referenced to the referring: the type before its specific, and
        // the vendor before the title that names it.
        for (const char* row : {"INSERT INTO type (idtype, nmtype, idplatform) VALUES (1, 'Rock', 1)",
                                "INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (1, 'Classic Rock', 1)",
                                "INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (1, 'Queen', 1)",
                                "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, "
                                "idmediatype, iddevicetype, TitleID, NumTracks) VALUES (1, 'Held', 1, 1, 1, 1, 1, 1, "
                                "1, 1, 0)"})
            gDatabase->Execute(QString::fromUtf8(row));
        ReadFieldSizes();
        // The held title has idcd 1, so firstNew is 2 and addedRows leaves that title out.
        firstNew = scalar("select max(idcd) from title").toLong() + 1;
    }

    // The local QFile closes when the function returns, so the bytes are on disk before the import
    // opens the path. Opening for writing alone truncates, so a name used again keeps nothing of
    // the earlier case.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Returns the first field of the first row, or an empty Variant when the query finds no row.
    static Variant scalar(const QString& sql)
    {
        dao::RecordsetPtr rs = gDatabase->OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->Eof() ? Variant() : rs->Fields(0).Value();
    }
    // The titles the import added, each as "platform|vendor|title|track 0|track 1...", in idcd order.
    QStringList addedRows() const
    {
        QStringList rows;
        // Both joins are inner ones: a title stored with a vendor or platform that does not exist
        // drops out here and shows up as a missing row in the comparison.
        dao::RecordsetPtr rs = gDatabase->OpenRecordset(
            QString("select * from title, vendor, platform where title.idvendor = vendor.idvendor and "
                    "title.idplatform = platform.idplatform and idcd >= %1 order by idcd")
                .arg(firstNew),
            dao::dbOpenSnapshot);
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList row{rs->Fields("nmplatform").Value().toString(), rs->Fields("nmvendor").Value().toString(),
                            rs->Fields("nmcd").Value().toString()};
            // A title without tracks adds nothing after its name, as in "Audio|Queen|B".
            dao::RecordsetPtr tracks = gDatabase->OpenRecordset(
                "select * from Tracks where idcd = " + rs->Fields("idcd").Value().toString() + " order by TrackID",
                dao::dbOpenSnapshot);
            for (; !tracks->Eof(); tracks->MoveNext())
                row << tracks->Fields("TrackName").Value().toString();
            rows << row.join('|');
        }
        return rows;
    }

    TempFolder folder;
    DialogScript boxes;
    int32_t firstNew = 0;
    int catalogues = 0;
};

// Builds one line of 14 tab-separated fields: the title is the fifth, the track count the eleventh
// and the track names, joined by <NEWLINE>, the thirteenth. The count comes from the list, so the
// two agree unless a test alters the line afterwards.
QString Line(const QString& platform, const QString& vendor, const QString& title, const QStringList& tracks = {})
{
    return platform + "\tRock\tClassic Rock\t" + vendor + "\t" + title + "\tCD-ROM\t\t\t\t\t" +
           QString::number(tracks.size()) + "\t\t" + tracks.join("<NEWLINE>") + "\t\r\n";
}

TEST_F(ImportUnitTest, TabFilesGiveTheirRowsAndCounts)
{
    // This character lies beyond the 16-bit range and takes two QChars, which lets a cut fall in
    // its middle.
    const QString smile = QString::fromUtf8("\U0001F600");
    // In the cutting case the title is 11 + 2 = 13 units for a size of 12; a plain cut would leave
    // half a character, so only the 11 x remain. The count of 4 is the vendor on both lines, the
    // title and "Seven c"; "Six ch" fits exactly. In the last case one line has two fields and the
    // next claims one track but names none; both fail with error 9, and the third line still goes
    // in.
    const struct {
        const char* name;
        QByteArray bytes;
        int32_t tried, failed, cut;
        QStringList rows;
        QList<int> errors;   // of the failed lines, in order
    } cases[] = {
        {"code page", EncodeAnsi(Line("Audio", "Queen", QString::fromUtf8("Caf\u00e9"), {"One"})), 1, 0, 0,
         {QString::fromUtf8("Audio|Queen|Caf\u00e9|One")}, {}},
        {"marked utf-8",
         kUtf8Mark + Line("Audio", QString::fromUtf8("Bj\u00f6rk"), QString::fromUtf8("\u5341\u4e00\u6708")).toUtf8(), 1,
         0, 0, {QString::fromUtf8("Audio|Bj\u00f6rk|\u5341\u4e00\u6708")}, {}},
        {"cut at a character's end",
         kUtf8Mark + (Line("Audio", "Long Vendor Name", QString(11, 'x') + smile, {"Six ch", "Seven c"}) +
                      Line("Audio", "Long Vendor Name", "Again"))
                         .toUtf8(),
         2, 0, 4, {"Audio|Long Ven|" + QString(11, 'x') + "|Six ch|Seven ", "Audio|Long Ven|Again"}, {}},
        {"blank lines are not tried", EncodeAnsi("   \r\n\r\n" + Line("Audio", "Queen", "B")), 1, 0, 0,
         {"Audio|Queen|B"}, {}},
        {"short and bad lines fail alone",
         EncodeAnsi("Audio\tRock\r\n" + Line("Audio", "Queen", "C", {}).replace("\t0\t", "\t1\t")) +
             EncodeAnsi(Line("Audio", "Queen", "D")),
         3, 2, 0, {"Audio|Queen|D"}, {9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new catalogue for each case keeps vendors and titles of the case before out of its
        // rows and counts.
        freshCatalogue();
        int lines = 0;
        QList<int> errors;
        importing::TabImportOptions options;
        options.afterLine = [&] { ++lines; };
        options.lineFailed = [&](const importing::ImportFailure& f) { errors << f.error.number(); };
        const importing::TabImportOutcome outcome =
            importing::ImportTabFile(writeFile("titles.txt", c.bytes), *gDatabase, options);
        EXPECT_FALSE(outcome.stopped);
        EXPECT_EQ(outcome.tried, c.tried);
        EXPECT_EQ(outcome.failed, c.failed);
        EXPECT_EQ(outcome.cut, c.cut);
        EXPECT_EQ(errors, c.errors);
        // The callback and the outcome's own list must report the same number of failures.
        EXPECT_EQ(int(outcome.failures.size()), c.errors.size());
        // Only a lower bound, because the callback may also run for lines that are not tried, such
        // as blank ones.
        EXPECT_GE(lines, c.tried);
        EXPECT_EQ(addedRows(), c.rows);
        // The fixture inserts no platform, so the five come with the new catalogue. A line naming
        // Audio must find the existing one and not add a sixth.
        EXPECT_EQ(scalar("select count(*) from platform").toLong(), 5);
    }
}

TEST_F(ImportUnitTest, MissingTabFileStopsTheImport)
{
    const importing::TabImportOutcome outcome =
        importing::ImportTabFile(folder.file("missing.txt"), *gDatabase, importing::TabImportOptions{});
    // An assertion that ends the test, since the next line dereferences the value.
    ASSERT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.stopped->number(), 53);
    EXPECT_EQ(outcome.tried, 0);
}

TEST_F(ImportUnitTest, DeluxeDatabasesGiveTheirRowsAndCounts)
{
    // The cut count is per disc, even for a shared artist: "Artist Too Long" counts twice, the
    // long title once and "Track name" once, which makes 4. Spaces around a title are dropped, and
    // track numbers need not start at 0. The last case reuses TitleID 1, which the held title has,
    // and fails since overwrite is off.
    const struct {
        const char* name;
        QStringList statements;
        bool overwrite;
        int32_t tried, failed, cut;
        QStringList rows;
    } cases[] = {
        {"two discs of one artist",
         {"INSERT INTO Titles VALUES (500, 'Nena', '  99 Luft  ', 2)", "INSERT INTO Titles VALUES (501, 'Nena', 'Fox', 1)",
          "INSERT INTO Tracks VALUES (500, 3, 'Three')", "INSERT INTO Tracks VALUES (500, 4, 'Four')",
          "INSERT INTO Tracks VALUES (501, 0, 'Only')"},
         false, 2, 0, 0, {"Audio|Nena|99 Luft|Three|Four", "Audio|Nena|Fox|Only"}},
        {"long values cut, each disc's own",
         {"INSERT INTO Titles VALUES (510, 'Artist Too Long', 'A Title Much Too Long', 1)",
          "INSERT INTO Titles VALUES (511, 'Artist Too Long', 'Fits', 1)",
          "INSERT INTO Tracks VALUES (510, 0, 'Track name')", "INSERT INTO Tracks VALUES (511, 0, 'Fits')"},
         false, 2, 0, 4, {"Audio|Artist T|A Title Much|Track ", "Audio|Artist T|Fits|Fits"}},
        {"a disc the catalogue holds fails", {"INSERT INTO Titles VALUES (1, 'Queen', 'Again', 1)",
                                             "INSERT INTO Tracks VALUES (1, 0, 'Again')"},
         false, 1, 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCatalogue();
        {
            dao::DatabasePtr player = dao::DBEngine().CreateDatabase(folder.file("player.db"));
            // The text columns are MEMO, so the long values reach the import whole and the cutting
            // is its own work.
            player->Execute("CREATE TABLE Titles (TitleID INTEGER, Artist MEMO, Title MEMO, NumTracks SMALLINT)");
            player->Execute("CREATE TABLE Tracks (TitleID INTEGER, TrackID SMALLINT, TrackName MEMO)");
            for (const QString& s : c.statements)
                player->Execute(s);
            // The source is closed, and its handle gone with the block, before the import opens
            // the same file.
            player->Close();
        }
        importing::DeluxeImportOptions options;
        // Both ids are rows freshCatalogue inserted: Rock and its Classic Rock.
        options.type = 1;
        options.specific = 1;
        options.overwrite = c.overwrite;
        QStringList failed;
        options.discFailed = [&](const importing::ImportFailure& f) { failed << f.title; };
        const importing::DeluxeImportOutcome outcome =
            importing::ImportDeluxeDatabase(folder.file("player.db"), *gDatabase, options);
        EXPECT_TRUE(outcome.opened);
        EXPECT_EQ(outcome.tried, c.tried);
        EXPECT_EQ(outcome.failed, c.failed);
        EXPECT_EQ(outcome.cut, c.cut);
        EXPECT_EQ(failed.size(), c.failed);
        EXPECT_EQ(addedRows(), c.rows);
        // The next case creates its database under the same name and must not meet this one's
        // tables.
        QFile::remove(folder.file("player.db"));
    }
}

TEST_F(ImportUnitTest, UnreadablePlayerDatabaseIsNotOpened)
{
    // The file exists but holds plain text, so the failure comes from its content and not from a
    // missing path.
    const importing::DeluxeImportOutcome outcome = importing::ImportDeluxeDatabase(
        writeFile("player.db", "not a database"), *gDatabase, importing::DeluxeImportOptions{});
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.tried, 0);
}

TEST_F(ImportUnitTest, TabNamesFindTheLastOfTheirTwinsWithoutRegardToCase)
{
    gDatabase->Execute("INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (20, 'Twin', 1)");
    gDatabase->Execute("INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (21, 'twin', 1)");
    // The third twin has the highest id but belongs to platform 2. The import must therefore pick
    // 21, the last match within platform 1, and not simply the last match of all.
    gDatabase->Execute("INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (22, 'TWIN', 2)");
    const importing::TabImportOutcome outcome = importing::ImportTabFile(
        writeFile("twins.txt", EncodeAnsi(Line("Audio", "tWiN", "Twins"))), *gDatabase, importing::TabImportOptions{});
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(scalar("select idvendor from title where nmcd = 'Twins'").toLong(), 21);
    // Queen and the three twins: the import added no fourth spelling.
    EXPECT_EQ(scalar("select count(*) from vendor").toLong(), 4);
}

} // namespace
