/*
 * Runs the import of a CD player's ini file against a small collection and checks what reaches the
 * catalogue and which boxes come up. Most tests write cdplayer.ini to the Windows directory, queue
 * an answer for each expected box, press OK in the import window and read the tables back with
 * SQL. The answers must be queued first because the boxes open inside the OK click. A section name
 * is a disc id in hexadecimal and is compared with TitleID in decimal, so [1A] is TitleID 26. One
 * test calls the import function directly and expects no box.
 */
#include "import_fixture.h"

#include "core/shared_state.h"
#include "exchange/import_cdplayer_ini.h"

namespace {

using importtest::ImportTest;

class IniImportTest : public ImportTest {
protected:
    // Replaces any earlier cdplayer.ini, since opening for writing truncates it. The file is
    // flushed and closed when f goes out of scope, so an import started after this call reads the
    // whole text.
    void writeIni(const QStringList& lines)
    {
        QString text;
        for (const QString& l : lines)
            text += l + "\r\n";
        QFile f(GetWindowsDir() + "/cdplayer.ini");
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(EncodeAnsi(text));
    }
    // OK with only this source checked and the defaults Pop / Britpop.
    void importIni(bool warn, bool overwrite)
    {
        frmImport& w = window();
        // The source has to be enabled before it can be ticked, so the tests write the ini file
        // before they first load the window.
        ASSERT_TRUE(w.Check1(0).Enabled());
        checkSources(true, false, false);
        chooseDefaults("Pop", "Britpop");
        // Check2(1) asks for a box per failed disc, Check2(0) lets a disc whose id is already
        // stored replace that title. Both are set on each call, so nothing depends on what the
        // window starts with.
        w.Check2(1).SetValue(warn ? vbChecked : vbUnchecked);
        w.Check2(0).SetValue(overwrite ? vbChecked : vbUnchecked);
        w.cmdOK_Click();
        // OK closes the window even when discs went wrong. A second import in the same test
        // therefore works on a newly loaded window.
        EXPECT_FALSE(Forms::IsLoaded<frmImport>());
    }
    // The prompt is compared as a whole, so wording, spelling and the bare \r breaks must stay
    // equal to what the program shows.
    static QString warning(const QString& title)
    {
        return "The cd with title '" + title +
               "' cannot be added and will be skipped.\r\rMost likely reason is that it allready existed in "
               "Corvale's Database.";
    }
};

TEST_F(IniImportTest, DiscSectionsBecomeAudioTitles)
{
    // The exact header [CDDB] is passed over, which leaves five discs tried. 1A and FF go in; 2B
    // fails for want of numtracks, cddb because it reads the values of [CDDB], and XYZ because it
    // is not hexadecimal.
    writeIni({"[CDDB]", "version=1",
              "[1A]", "artist=Guns N' Roses", "title=Appetite", "numtracks=3", "1=Sweet",
              "[FF]", "artist=queen", "title=Only One", "numtracks=1", "0=The One",
              "[2B]", "artist=Queen", "title=No Count",
              "[cddb]", "title=Lower",
              "[XYZ]", "title=Not Hex"});
    // Three warnings and the summary make four boxes.
    for (int i = 0; i < 4; ++i)
        boxes.answer(vbOK);
    importIni(true, false);

    // Stops the test here if boxes are missing, because the checks below index into the list.
    ASSERT_EQ(boxes.count(), 4);
    EXPECT_EQ(boxes.boxes()[0].prompt, warning("No Count"));
    EXPECT_EQ(boxes.boxes()[0].title, "Importing from Windows Default CD-player");
    EXPECT_EQ(boxes.boxes()[0].icon, vbExclamation);
    // "[cddb]" is tried as a disc; its values are read from the first section
    // of that name without regard to case, "[CDDB]", which has no title
    EXPECT_EQ(boxes.boxes()[1].prompt, warning(""));
    EXPECT_EQ(boxes.boxes()[2].prompt, warning("Not Hex"));
    EXPECT_EQ(boxes.last().prompt,
              "Tried to import 5 title(s) from Windows Default CD-player\r\nOf those 3 went wrong because of "
              "duplicates.");

    // 0x1A is 1 * 16 + 10 = 26.
    const int32_t appetite = scalar("select idcd from title where TitleID = 26").toLong();
    ASSERT_GT(appetite, 0);
    const QString where = QString(" from title where idcd = %1").arg(appetite);
    EXPECT_EQ(scalar("select nmcd" + where).toString(), "Appetite");
    EXPECT_EQ(scalar("select idplatform" + where).toLong(), 1);
    // Type 3 and specific 3 are the ids behind the defaults Pop and Britpop that importIni chose.
    EXPECT_EQ(scalar("select idtype" + where).toLong(), 3);
    EXPECT_EQ(scalar("select idspecific" + where).toLong(), 3);
    EXPECT_EQ(scalar("select idmediatype" + where).toLong(), 1);
    EXPECT_EQ(scalar("select nrcds" + where).toLong(), 1);
    EXPECT_EQ(scalar("select NumTracks" + where).toLong(), 3);
    EXPECT_EQ(scalar("select created" + where).toDate(), Today());
    const int32_t vendor = scalar("select idvendor" + where).toLong();
    EXPECT_EQ(scalar(QString("select nmvendor from vendor where idplatform = 1 and idvendor = %1").arg(vendor)).toString(),
              "Guns N' Roses");
    // Keys count from 0 but made-up names count from 1: key 0 is absent and becomes "Track 1", key
    // 1 is given, key 2 is absent and becomes "Track 3".
    EXPECT_EQ(Tracks(appetite), (QStringList{"0:Track 1", "1:Sweet", "2:Track 3"}));

    // an existing artist is found without regard to case
    EXPECT_EQ(scalar("select idvendor from title where TitleID = 255").toLong(), 1);
    // the discs that went wrong left nothing behind
    EXPECT_EQ(count("title where nmcd in ('No Count', 'Lower', 'Not Hex')"), 0);
}

TEST_F(IniImportTest, KnownDiscIsSkippedOrOverwritten)
{
    // Gives the stored title the id of section [1A] and an old creation date, so the overwrite
    // below can be seen to keep that date.
    gDatabase->Execute("UPDATE title SET TitleID = 26, created = '2001-02-03' WHERE idcd = 1");
    writeIni({"[1A]", "artist=Queen", "title=Opera Remastered", "numtracks=2", "0=Death", "1=Lazing"});

    boxes.answer(vbOK);
    importIni(false, false);
    EXPECT_EQ(boxes.last().prompt,
              "Tried to import 1 title(s) from Windows Default CD-player\r\nOf those 1 went wrong because of "
              "duplicates.");
    // Without overwrite the known disc counts as failed, and its name and three tracks stay.
    EXPECT_EQ(scalar("select nmcd from title where idcd = 1").toString(), "A Night at the Opera");
    EXPECT_EQ(Tracks(1).size(), 3);

    boxes.answer(vbOK);
    importIni(false, true);
    EXPECT_EQ(boxes.last().prompt,
              "Tried to import 1 title(s) from Windows Default CD-player\r\nOf those 0 went wrong because of "
              "duplicates.");
    // The overwrite changes the row in place: idcd stays 1, no second title gets the id, and the
    // three old tracks give way to the two from the file.
    EXPECT_EQ(count("title where TitleID = 26"), 1);
    EXPECT_EQ(scalar("select nmcd from title where idcd = 1").toString(), "Opera Remastered");
    EXPECT_EQ(scalar("select idtype from title where idcd = 1").toLong(), 3);
    EXPECT_EQ(scalar("select modified from title where idcd = 1").toDate(), Today());
    EXPECT_EQ(scalar("select created from title where idcd = 1").toDate(), QDate(2001, 2, 3));
    EXPECT_EQ(Tracks(1), (QStringList{"0:Death", "1:Lazing"}));
}

// With the table renamed, the title row can still be written but its tracks cannot. The title must
// then be undone too, so a disc is stored whole or not at all.
TEST_F(IniImportTest, DiscWhoseTracksFailLeavesNoHalfTitle)
{
    // track rows that cannot be written
    gDatabase->Execute("ALTER TABLE Tracks RENAME TO TracksAway");
    writeIni({"[3C]", "artist=Queen", "title=No Tracks", "numtracks=2", "0=ok", "1=fine"});
    boxes.answer(vbOK);
    importIni(false, false);
    EXPECT_EQ(boxes.last().prompt,
              "Tried to import 1 title(s) from Windows Default CD-player\r\nOf those 1 went wrong because of "
              "duplicates.");
    // 0x3C is 3 * 16 + 12 = 60.
    EXPECT_EQ(count("title where TitleID = 60"), 0);
    EXPECT_EQ(count("TracksAway where TrackName = 'ok'"), 0);
}

TEST_F(IniImportTest, OnlyWholeHeadersNameDiscsAndEveryOneIsRead)
{
    // "[abc" lacks its closing bracket and "[" is only an opening one, so neither starts a disc
    // and "Broken" belongs to none. Spaces around "[1B]" are ignored.
    QStringList lines{"[abc", "title=Broken", "[", "  [1B]  ", "artist=Queen", "title=Padded Header", "numtracks=0"};
    // The ids run from 0x1000 (4096) to 0x13e8 (5096), each used once so that none fails as a
    // duplicate. With [1B] that makes 1002 discs. These sections have neither artist nor title and
    // still import.
    for (int i = 0; i < 1001; ++i)
        lines << QString("[%1]").arg(0x1000 + i, 0, 16) << "numtracks=0";
    writeIni(lines);
    boxes.answer(vbOK);
    importIni(false, false);
    EXPECT_EQ(boxes.last().prompt,
              "Tried to import 1002 title(s) from Windows Default CD-player\r\nOf those 0 went wrong because of "
              "duplicates.");
    EXPECT_EQ(count("title where TitleID = 27 and nmcd = 'Padded Header'"), 1);
    EXPECT_EQ(count("title where TitleID = 5096"), 1);   // the last of them
    EXPECT_EQ(count("title where nmcd = 'Broken'"), 0);
}

// Only plain decimal numbers from 0 to 255 are taken as numtracks. A fraction, an empty or absent
// value, 256, a negative number, a hex prefix or an exponent makes the whole disc fail instead of
// being rounded or clipped.
TEST_F(IniImportTest, TrackCountIsAWholeNumberAndTheRowsWritten)
{
    // The id 40000 does not fit a signed 16-bit number (at most 32767), so the check on idvendor
    // below shows that vendor ids keep their full width.
    gDatabase->Execute("INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (40000, 'Far Away', 1)");
    const struct {
        const char* section;
        const char* numtracks;   // nullptr: no key
        int tracks;              // -1: the disc goes wrong
    } cases[] = {
        {"A1", "2", 2}, {"A2", "0", 0}, {"A3", "255", 255}, {"A4", "2.6", -1}, {"A5", "", -1},
        {"A6", nullptr, -1}, {"A7", "256", -1}, {"A8", "-1", -1}, {"A9", "&H2", -1}, {"AA", "1e1", -1},
    };
    QStringList lines;
    int failing = 0;
    for (const auto& c : cases) {
        // Only track 0 gets a name; the other rows of a longer disc have to be filled in by the
        // import.
        lines << QString("[%1]").arg(c.section) << "artist=Far Away" << QString("title=Disc %1").arg(c.section)
              << "0=First";
        // A null pointer leaves the key out altogether, unlike A5, which writes the key with an
        // empty value.
        if (c.numtracks)
            lines << QString("numtracks=%1").arg(c.numtracks);
        // Counted from the table, so the expected summary follows when cases are added. At present
        // 7 of the 10 fail.
        failing += c.tracks < 0 ? 1 : 0;
    }
    writeIni(lines);
    boxes.answer(vbOK);
    importIni(false, false);
    EXPECT_EQ(boxes.last().prompt, QString("Tried to import %1 title(s) from Windows Default CD-player\r\nOf those %2 "
                                           "went wrong because of duplicates.")
                                       .arg(std::size(cases))
                                       .arg(failing));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        const QString where = QString(" from title where nmcd = 'Disc %1'").arg(c.section);
        if (c.tracks < 0) {
            EXPECT_EQ(count("title where nmcd = 'Disc " + QString(c.section) + "'"), 0);
            continue;
        }
        EXPECT_EQ(scalar("select NumTracks" + where).toLong(), c.tracks);
        EXPECT_EQ(scalar("select idvendor" + where).toLong(), 40000);
        const QStringList tracks = Tracks(scalar("select idcd" + where).toLong());
        EXPECT_EQ(tracks.size(), c.tracks);
        // The disc with zero tracks has no first entry, and first() must not be called on an empty
        // list.
        if (!tracks.isEmpty()) {
            EXPECT_EQ(tracks.first(), "0:First");
        }
    }
}

TEST_F(IniImportTest, FailedOverwriteLeavesTheTitleAsItWas)
{
    gDatabase->Execute("UPDATE title SET TitleID = 26 WHERE idcd = 1");
    // Read before the table is renamed, to compare with the tracks after the failed import.
    const QStringList before = Tracks(1);
    ASSERT_EQ(before.size(), 3);
    writeIni({"[1A]", "artist=Queen", "title=Opera Remastered", "numtracks=2", "0=Death", "1=Lazing"});
    // the old tracks cannot be dropped
    gDatabase->Execute("ALTER TABLE Tracks RENAME TO TracksAway");
    boxes.answer(vbOK);
    importIni(false, true);
    // The table needs its name back before Tracks() can read it.
    gDatabase->Execute("ALTER TABLE TracksAway RENAME TO Tracks");
    EXPECT_EQ(boxes.last().prompt,
              "Tried to import 1 title(s) from Windows Default CD-player\r\nOf those 1 went wrong because of "
              "duplicates.");
    // The new name must not remain when the tracks could not be replaced: title and tracks change
    // together or not at all.
    EXPECT_EQ(scalar("select nmcd from title where idcd = 1").toString(), "A Night at the Opera");
    EXPECT_EQ(Tracks(1), before);
}

// A value longer than its column is cut to it and the disc kept; the
// summary says how many values were cut.
TEST_F(IniImportTest, LongValuesAreCutToTheirColumnAndTheDiscKept)
{
    // The widths come from the program's own values, so the test follows the columns instead of
    // fixing their sizes.
    const int title = gMaxLenTitle, artist = gMaxLenVendor, track = gMaxLenTrackName;
    // The artist below is built from artist - 1 letters and one accented one, so the column must
    // hold at least two.
    ASSERT_GT(artist, 1);
    const QString longArtist = QString(artist - 1, 'a') + QString::fromUtf8("\u00e9\u00fc beyond");
    const QString fullTitle = QString(title, QChar(0xe9));   // exactly the column: not cut
    // Four values are cut: the artist in both discs, the title of [51] and its track 0. Track 1
    // and the title of [52] fill their columns exactly and are not counted. 0x51 and 0x52 are 81
    // and 82.
    writeIni({"[51]", "artist=" + longArtist, "title=" + fullTitle + "444", "numtracks=2",
              "0=" + QString(track + 33, 'x'), "1=" + QString(track, 'y'),
              "[52]", "artist=" + longArtist, "title=" + fullTitle, "numtracks=0"});
    boxes.answer(vbOK);
    importIni(false, false);

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt,
              "Tried to import 2 title(s) from Windows Default CD-player\r\nOf those 0 went wrong because of "
              "duplicates.\r\n4 value(s) longer than their column in Corvale's Database were shortened to fit.");
    const int32_t first = scalar("select idcd from title where TitleID = 81").toLong();
    ASSERT_GT(first, 0);
    EXPECT_EQ(scalar(QString("select nmcd from title where idcd = %1").arg(first)).toString(), fullTitle);
    const QString where = QString(" from vendor where idvendor = (select idvendor from title where idcd = %1)").arg(first);
    // The accented letter takes the last place in the column; what follows it is dropped.
    EXPECT_EQ(scalar("select nmvendor" + where).toString(), QString(artist - 1, 'a') + QChar(0xe9));
    EXPECT_EQ(Tracks(first), (QStringList{"0:" + QString(track, 'x'), "1:" + QString(track, 'y')}));
    // the second disc finds the artist under the name as it was stored
    EXPECT_EQ(scalar("select idvendor from title where TitleID = 82"),
              scalar("select idvendor from title where TitleID = 81"));
    EXPECT_EQ(scalar("select nmcd from title where TitleID = 82").toString(), fullTitle);
}

// The import as a unit: the file in, the counts and what went wrong out.
TEST_F(IniImportTest, TheImportGivesBackItsCountsWithoutAWindow)
{
    // Four discs are tried, as [CDDB] is passed over. [62] has no track count and [zz] is not
    // hexadecimal, so both fail; the title of [63] is one character too long and gives the single
    // cut.
    writeIni({"[CDDB]", "[61]", "artist=Queen", "title=Fine", "numtracks=1", "0=One",
              "[62]", "title=No Count", "[zz]", "title=Not Hex",
              "[63]", "artist=Queen", "title=" + QString(gMaxLenTitle + 1, 'c'), "numtracks=0"});
    importing::CdPlayerIniImportOptions options;
    options.type = 3;
    options.specific = 3;
    QStringList told;
    // Called for each failed disc in file order. It writes to told by reference, so told has to
    // outlive the calls that use these options.
    options.discFailed = [&](const importing::ImportFailure& failure) { told << failure.title; };
    const importing::CdPlayerIniImportOutcome outcome =
        importing::ImportCdPlayerIni(GetWindowsDir() + "/cdplayer.ini", *gDatabase, options);
    EXPECT_TRUE(outcome.readable);
    EXPECT_EQ(outcome.tried, 4);
    EXPECT_EQ(outcome.failed, 2);
    EXPECT_EQ(told, (QStringList{"No Count", "Not Hex"}));
    ASSERT_EQ(outcome.failures.size(), 2u);
    EXPECT_EQ(outcome.failures[1].error.number(), 13);   // not a disc id
    EXPECT_EQ(outcome.cut, 1);
    // 0x61 is 97 and 0x63 is 99.
    EXPECT_EQ(count("title where TitleID in (97, 99)"), 2);
    EXPECT_EQ(boxes.count(), 0);

    // A file that does not exist is reported through readable with nothing tried, not by an
    // exception.
    const importing::CdPlayerIniImportOutcome missing =
        importing::ImportCdPlayerIni(GetWindowsDir() + "/none.ini", *gDatabase, options);
    EXPECT_FALSE(missing.readable);
    EXPECT_EQ(missing.tried, 0);
}

TEST_F(IniImportTest, WithoutTheAudioMediaTypeNothingIsImported)
{
    // The titles are moved to another media type first, so that none refers to the row deleted
    // next.
    gDatabase->Execute("UPDATE title SET idmediatype = 2 WHERE idmediatype = 1");
    gDatabase->Execute("DELETE FROM mediatype WHERE idmediatype = 1");
    writeIni({"[1A]", "artist=Queen", "title=Invisible", "numtracks=0"});
    const int titles = count("title");
    boxes.answer(vbOK);
    importIni(false, false);
    // The warning takes the place of the summary: one box in all, although the summary was not
    // switched off.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().icon, vbExclamation);
    EXPECT_TRUE(boxes.last().prompt.contains("media type")) << boxes.last().prompt.toStdString();
    EXPECT_EQ(count("title"), titles);
}

} // namespace
