/*
 * Checks the import from the Deluxe CD player's database, which the program finds through the
 * registry. SetUp points the registry key at the test's own folder, and each test then puts a
 * deluxecd.db there, presses OK in the import window and compares the boxes and the catalogue with
 * what it expects. The database has to be complete and closed before the import, and the answers
 * to the boxes queued. Unlike tracks from the ini file, tracks here keep the numbers they have in
 * the source.
 */
#include "import_fixture.h"

#include "platform/sys/registry.h"

namespace {

using importtest::ImportTest;

// The values under this key name the folder (DefaultDir) and the file (DBQ) of the player's
// database.
const QString kDeluxeKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\DeluxeCD");
// Filled by arg() with first the discs tried, then those that failed. Tests that expect shortened
// values append the extra line themselves.
const QString kSummaryHead = QStringLiteral("Tried to import %1 title(s) from Windows Deluxe CD-player (Plus! and 2000)"
                                            "\r\nOf those %2 went wrong because of duplicates.");

class DeluxeImportTest : public ImportTest {
protected:
    // The key is written after the base class has started the program and before a test first
    // loads the window, so the source is enabled when importDeluxe looks at it.
    void SetUp() override
    {
        ImportTest::SetUp();
        CreateRegKey(kDeluxeKey);
        SetRegValue(kDeluxeKey, "DefaultDir", sources.path());
        SetRegValue(kDeluxeKey, "DBQ", "deluxecd.db");
    }
    // The player's database with the given statements run on it; its texts
    // are of the given column type.
    void makePlayer(const QStringList& statements, const QString& text = "TEXT(100)")
    {
        // Creates the file, so a test calls this once and before its import.
        dao::DatabasePtr db = dao::DBEngine().CreateDatabase(sources.file("deluxecd.db"));
        // The column type goes straight into the SQL. The default holds 100 characters; a test
        // with longer values passes MEMO so that the source itself does not limit them.
        db->Execute("CREATE TABLE Titles (TitleID INTEGER, Artist " + text + ", Title " + text +
                    ", NumTracks SMALLINT)");
        db->Execute("CREATE TABLE Tracks (TitleID INTEGER, TrackID SMALLINT, TrackName " + text + ")");
        for (const QString& s : statements)
            db->Execute(s);
        // Closed here so that the import opens a finished file.
        db->Close();
    }
    void importDeluxe(bool warn, bool overwrite)
    {
        frmImport& w = window();
        ASSERT_TRUE(w.Check1(1).Enabled());
        checkSources(false, true, false);
        chooseDefaults("Rock", "Classic Rock");
        w.Check2(1).SetValue(warn ? vbChecked : vbUnchecked);
        w.Check2(0).SetValue(overwrite ? vbChecked : vbUnchecked);
        w.cmdOK_Click();
        // Expected for every outcome, including a database that cannot be read.
        EXPECT_FALSE(Forms::IsLoaded<frmImport>());
    }
};

TEST_F(DeluxeImportTest, DiscsWithTracksBecomeTitlesOfTheirArtist)
{
    // Disc 100 claims 12 tracks but has two rows, stored in reverse order. Disc 102 has no track
    // row. Discs 100 and 101 spell the artist in different case, and 103 has none.
    makePlayer({"INSERT INTO Titles VALUES (100, 'Sin''s O''Connor', 'Lion', 12)",
                "INSERT INTO Titles VALUES (101, 'sin''s o''connor', 'Throw', 1)",
                "INSERT INTO Titles VALUES (102, 'Nobody', 'No Tracks', 0)",
                "INSERT INTO Titles VALUES (103, NULL, 'Nameless', 1)",
                "INSERT INTO Tracks VALUES (100, 6, 'Second')", "INSERT INTO Tracks VALUES (100, 5, 'First')",
                "INSERT INTO Tracks VALUES (101, 0, 'Only')", "INSERT INTO Tracks VALUES (103, 0, 'Alone')"});
    const int vendors = count("vendor");
    boxes.answer(vbOK);
    importDeluxe(false, false);
    // Three are tried: 100, 101 and 103. Disc 102 is left out of the count altogether instead of
    // being reported as failed.
    EXPECT_EQ(boxes.last().prompt, kSummaryHead.arg(3).arg(0));

    // one vendor for both spellings, one of the empty name, none for the disc without tracks
    EXPECT_EQ(count("vendor"), vendors + 2);
    const int32_t lion = scalar("select idcd from title where TitleID = 100").toLong();
    const int32_t thrown = scalar("select idcd from title where TitleID = 101").toLong();
    ASSERT_GT(lion, 0);
    ASSERT_GT(thrown, 0);
    const Variant vendor = scalar(QString("select idvendor from title where idcd = %1").arg(lion));
    EXPECT_EQ(scalar(QString("select idvendor from title where idcd = %1").arg(thrown)), vendor);
    // The vendor keeps the spelling of the disc that added it, here disc 100.
    EXPECT_EQ(scalar("select nmvendor from vendor where idplatform = 1 and idvendor = " + vendor.toString()).toString(),
              "Sin's O'Connor");
    EXPECT_EQ(scalar(QString("select idtype from title where idcd = %1").arg(lion)).toLong(), 1);
    // Comes from the rows found, not from the 12 the player's title claims.
    EXPECT_EQ(scalar(QString("select NumTracks from title where idcd = %1").arg(lion)).toLong(), 2);   // rows written
    EXPECT_EQ(Tracks(lion), (QStringList{"5:First", "6:Second"}));   // the player's own numbers
    EXPECT_EQ(count("title where TitleID = 102"), 0);
    // an absent artist is the artist of the empty name, which lists the disc like any other
    const Variant nameless = scalar("select idvendor from title where TitleID = 103");
    EXPECT_NE(nameless, vendor);
    EXPECT_EQ(scalar("select nmvendor from vendor where idplatform = 1 and idvendor = " + nameless.toString()).toString(),
              "");
    // The join yields a row only if the title points at a vendor that exists.
    EXPECT_EQ(count("title, vendor where title.idvendor = vendor.idvendor and TitleID = 103"), 1);
}

TEST_F(DeluxeImportTest, KnownDiscIsSkippedOrOverwritten)
{
    // Makes disc 100 a known one, while disc 200 is still new to the catalogue.
    gDatabase->Execute("UPDATE title SET TitleID = 100 WHERE idcd = 1");
    makePlayer({"INSERT INTO Titles VALUES (100, 'Queen', 'Opera Again', 2)",
                "INSERT INTO Titles VALUES (200, 'Queen', 'Fresh', 1)",
                "INSERT INTO Tracks VALUES (100, 0, 'Death')", "INSERT INTO Tracks VALUES (100, 1, 'Lazing')",
                "INSERT INTO Tracks VALUES (200, 0, 'New')"});
    const int tracks = count("Tracks");
    // One answer for the warning about disc 100 and one for the summary.
    boxes.answer(vbOK).answer(vbOK);
    importDeluxe(true, false);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.boxes()[0].prompt,
              "The cd with title 'Opera Again' cannot be added and will be skipped.\r\rMost likely reason is that "
              "it allready existed in Corvale's Database.");
    EXPECT_EQ(boxes.boxes()[0].title, "Importing from Windows Deluxe CD-player (Plus! and 2000)");
    EXPECT_EQ(boxes.last().prompt, kSummaryHead.arg(2).arg(1));
    EXPECT_EQ(Tracks(1).size(), 3);
    EXPECT_EQ(count("Tracks"), tracks + 1);   // only the fresh disc's track
    EXPECT_EQ(scalar("select nmcd from title where idcd = 1").toString(), "A Night at the Opera");

    // Removes the disc added by the first run, so the second run again meets one known and one new
    // disc.
    gDatabase->Execute("DELETE FROM title WHERE TitleID = 200");
    boxes.answer(vbOK);
    importDeluxe(false, true);
    EXPECT_EQ(boxes.last().prompt, kSummaryHead.arg(2).arg(0));
    EXPECT_EQ(scalar("select nmcd from title where idcd = 1").toString(), "Opera Again");
    // The three stored tracks are replaced by the two of the player, not merged with them.
    EXPECT_EQ(Tracks(1), (QStringList{"0:Death", "1:Lazing"}));
    EXPECT_EQ(count("title where TitleID = 100"), 1);
}

TEST_F(DeluxeImportTest, UnreadableDatabaseIsReported)
{
    // The file exists, so the source is offered, but opening it as a database fails.
    writeFile("deluxecd.db", "not a database at all");
    // Two boxes come up although warnings per disc are off: the problem itself and then a summary
    // of 0 tried and 0 failed.
    boxes.answer(vbOK).answer(vbOK);
    const int titles = count("title");
    importDeluxe(false, false);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.boxes()[0].prompt,
              "There was a problem loading de database of the Deluxe CD-Player.\r\rNew titles cannot be added, "
              "please verify that the Deluxe-database is not missing or corrupted.");
    EXPECT_EQ(boxes.boxes()[0].icon, vbExclamation);
    EXPECT_EQ(boxes.last().prompt, kSummaryHead.arg(0).arg(0));
    EXPECT_EQ(count("title"), titles);
}

TEST_F(DeluxeImportTest, LongValuesAreCutAndTitlesTrimmed)
{
    // The catalogue's columns: title 100, vendor 100, track names 100.
    const QString face = QString::fromUtf8("\U0001F600");   // two UTF-16 units
    // 99 + 2 + 17 = 118 units. A cut at exactly 100 would keep half of the surrogate pair, so the
    // whole character is dropped and 99 letters remain.
    const QString artist = QString(99, 'A') + face + QString(17, 'a');   // 118 units, the face across the cut
    const QString title = QString(444, 'T');
    const QString track = QString(288, 'N');
    // Four values are cut: the artist of discs 300 and 301, the title of 300 and its track 2.
    // Trimming the blanks around a title is not counted as shortening, and a title of blanks alone
    // becomes empty.
    makePlayer({"INSERT INTO Titles VALUES (300, '" + artist + "', '" + title + "', 2)",
                "INSERT INTO Titles VALUES (301, '" + artist + "', ' Studio 33 - The 34th Story  ', 1)",
                "INSERT INTO Titles VALUES (302, 'Queen', '   ', 1)",
                "INSERT INTO Tracks VALUES (300, 1, 'Short')", "INSERT INTO Tracks VALUES (300, 2, '" + track + "')",
                "INSERT INTO Tracks VALUES (301, 0, 'One')", "INSERT INTO Tracks VALUES (302, 0, 'Blank')"},
               "MEMO");
    boxes.answer(vbOK);
    importDeluxe(true, false);
    // Warnings are on, so a single box shows that shortened values do not make a disc fail.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, kSummaryHead.arg(3).arg(0) +
                                       "\r\n4 value(s) longer than their column in Corvale's Database were shortened "
                                       "to fit.");
    const int32_t cut = scalar("select idcd from title where TitleID = 300").toLong();
    EXPECT_EQ(scalar(QString("select nmcd from title where idcd = %1").arg(cut)).toString(), QString(100, 'T'));
    EXPECT_EQ(Tracks(cut), (QStringList{"1:Short", "2:" + QString(100, 'N')}));
    const Variant vendor = scalar(QString("select idvendor from title where idcd = %1").arg(cut));
    EXPECT_EQ(scalar("select nmvendor from vendor where idvendor = " + vendor.toString()).toString(), QString(99, 'A'));
    // The second disc has to look the artist up by the shortened name; with the full one it would
    // add another vendor.
    EXPECT_EQ(scalar("select idvendor from title where TitleID = 301"), vendor);
    EXPECT_EQ(scalar("select nmcd from title where TitleID = 301").toString(), "Studio 33 - The 34th Story");
    EXPECT_EQ(scalar("select nmcd from title where TitleID = 302").toString(), "");
}

} // namespace
