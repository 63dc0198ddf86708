#include "export_writers_fixture.h"

#include "core/title_queries.h"
#include "exchange/export_cdplayer_ini.h"
#include "platform/sys/ini.h"

#include <QFile>

namespace {

using exporttest::ExportWritersTest;

TEST_F(ExportWritersTest, CdPlayerIniGetsNewDiscsAndLeavesKnownOnesAlone)
{
    const QString ini = GetWindowsDir() + "/cdplayer.ini";
    WriteTextLines(ini, {"[CDDB]", "x=1", "[3E9]", "numtracks=1", "title=kept"});
    addTrack(6, 0, "two\r\nlines");
    boxes.answer(vbOK);
    run(3, "root", 2);

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, "Tried to export 3 title(s) to Windows Default CD-player\r\n"
                                   "Of those 1 were skipped because of duplicates.");
    EXPECT_EQ(boxes.last().title, App::Title());
    EXPECT_EQ(ReadIniString(ini, "3E9", "title"), "kept");
    EXPECT_EQ(ReadIniString(ini, "3E9", "artist", "none"), "none");

    struct Key {
        const char* section;
        const char* key;
        const char* value;
    };
    const Key keys[] = {
        {"FFFFFFFE", "EntryType", "1"},   {"FFFFFFFE", "artist", "Queen"},
        {"FFFFFFFE", "title", "Silent <&> Disc"}, {"FFFFFFFE", "numtracks", "12"},
        {"FFFFFFFE", "order", "0 1 2 3 4 5 6 7 8 9 10 11"}, {"FFFFFFFE", "numplay", "12"},
        {"FF", "numtracks", "0"},         {"FF", "order", ""},
        {"FF", "numplay", "0"},           {"FF", "0", "two  lines"},
    };
    for (const Key& k : keys)
        EXPECT_EQ(ReadIniString(ini, k.section, k.key, "missing"), k.value) << k.section << " " << k.key;
    EXPECT_EQ(ReadIniString(ini, "FFFFFFFE", "0", "missing"), "missing");
    EXPECT_EQ(ReadIniString(ini, "CDDB", "x"), "1");
}

// The player reads the keys 0 to numtracks - 1: they follow the tracks in
// TrackID order whatever numbers the catalogue keeps.
TEST_F(ExportWritersTest, CdPlayerIniNumbersTrackKeysFromZeroAndReportsDiscsItCouldNotWrite)
{
    const QString ini = GetWindowsDir() + "/cdplayer.ini";
    WriteTextLines(ini, {"[CDDB]"});
    gDatabase->Execute("UPDATE title SET TitleID = 77, NumTracks = 3 WHERE idcd = 8");
    addTrack(8, 5, "third");
    addTrack(8, 1, "first");
    addTrack(8, 2, "second");
    window().Check2(2).SetValue(vbUnchecked);
    run(3, "key1key3", 0);
    EXPECT_EQ(boxes.count(), 0);
    struct Key {
        const char* key;
        const char* value;
    };
    const Key keys[] = {{"0", "first"}, {"1", "second"}, {"2", "third"}, {"3", "missing"}, {"5", "missing"},
                        {"numtracks", "3"}, {"order", "0 1 2"}};
    for (const Key& k : keys)
        EXPECT_EQ(ReadIniString(ini, "4D", k.key, "missing"), k.value) << k.key;

    // a file that cannot be written: the discs are tried, and the user told
    gDatabase->Execute("UPDATE title SET TitleID = 78 WHERE idcd = 3");
    SetAttr(ini, vbReadOnly);
    boxes.answer(vbOK).answer(vbOK);
    window().Check2(2).SetValue(vbChecked);
    run(3, "key1key3", 0);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.boxes()[0].prompt, "Tried to export 2 title(s) to Windows Default CD-player\r\n"
                                       "Of those 1 were skipped because of duplicates.");
    EXPECT_EQ(boxes.last().prompt, "1 title(s) could not be written completely to Windows Default CD-player.");
    EXPECT_EQ(boxes.last().icon, vbExclamation);
    EXPECT_EQ(ReadIniString(ini, "4E", "numtracks", "missing"), "missing");

    // tracks that cannot be read: the discs go in without them, and the user is told
    SetAttr(ini, vbNormal);
    gDatabase->Execute("UPDATE title SET TitleID = TitleID + 100 WHERE idcd IN (3, 8)");
    gDatabase->Execute("ALTER TABLE Tracks RENAME TO TracksAway");
    boxes.answer(vbOK).answer(vbOK);
    run(3, "key1key3", 0);
    ASSERT_EQ(boxes.count(), 4);
    EXPECT_EQ(boxes.last().prompt, "2 title(s) could not be written completely to Windows Default CD-player.");
    EXPECT_EQ(ReadIniString(ini, "B1", "numtracks", "missing"), "3");
    EXPECT_EQ(ReadIniString(ini, "B1", "0", "missing"), "missing");
}

// The file stays in the code page: a character it cannot hold is written as
// "?", and the user is told once how many titles that changed.
TEST_F(ExportWritersTest, CdPlayerIniSaysOnceHowManyTitlesLostCharacters)
{
    const QString ini = GetWindowsDir() + "/cdplayer.ini";
    WriteTextLines(ini, {"[CDDB]"});
    gDatabase->Execute(QString::fromUtf8("UPDATE title SET nmcd = '周杰伦 / 十一月的萧邦' WHERE idcd = 5"));
    gDatabase->Execute("UPDATE title SET nmcd = 'Who?' WHERE TitleID = 1001");   // its own "?" is kept, not replaced
    addTrack(6, 0, QString::fromUtf8("Αθήνα"));
    boxes.answer(vbOK).answer(vbOK);
    run(3, "root", 2);

    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.boxes()[0].prompt, "Tried to export 3 title(s) to Windows Default CD-player\r\n"
                                       "Of those 0 were skipped because of duplicates.");
    EXPECT_EQ(boxes.last().prompt, "2 title(s) held characters that the exported file cannot hold; those characters "
                                   "were written as \"?\".");
    EXPECT_EQ(boxes.last().icon, vbExclamation);
    EXPECT_EQ(ReadIniString(ini, "FFFFFFFE", "title"), "??? / ??????");
    EXPECT_EQ(ReadIniString(ini, "FF", "0"), "?????");
    EXPECT_EQ(ReadIniString(ini, "3E9", "title"), "Who?");
}

// The export as a unit: the titles in, the file replaced once with every
// disc written whole, the counts out, and no box.
TEST_F(ExportWritersTest, TheCdPlayerIniExportGivesBackItsCountsWithoutAWindow)
{
    const QString ini = GetWindowsDir() + "/cdplayer.ini";
    WriteTextLines(ini, {"; kept", "[FF]", "numtracks=9"});
    const auto bytes = [&] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto exportAll = [&] {
        dao::RecordsetPtr titles;
        GetTitleSql("all", true, titles, 0, 0, QString());
        titles->MoveLast();
        const int32_t count = titles->RecordCount();
        titles->MoveFirst();
        ExportTitles set(*gDatabase, *titles, count);
        return ExportCdPlayerIni(set, ini);
    };

    const CdPlayerIniExportResult first = exportAll();
    EXPECT_EQ(first.tried, 3);
    EXPECT_EQ(first.skipped, 1);
    EXPECT_EQ(first.failed, 0);
    EXPECT_EQ(first.replacedTitles, 0);
    const QByteArray written = bytes();
    EXPECT_TRUE(written.startsWith("; kept\r\n[FF]\r\nnumtracks=9\r\n"));
    EXPECT_TRUE(written.contains("[3E9]\r\nEntryType=1\r\nartist=Queen\r\ntitle=A Night at the Opera\r\n"
                                 "numtracks=3\r\n0=Death on Two Legs\r\n1=Lazing on a Sunday Afternoon\r\n"
                                 "2=Bohemian Rhapsody\r\norder=0 1 2\r\nnumplay=3\r\n"));
    EXPECT_TRUE(written.contains("[FFFFFFFE]\r\nEntryType=1\r\n"));
    EXPECT_EQ(boxes.count(), 0);

    // Every disc known now: the file is left as it is.
    const CdPlayerIniExportResult again = exportAll();
    EXPECT_EQ(again.tried, 3);
    EXPECT_EQ(again.skipped, 3);
    EXPECT_EQ(bytes(), written);

    // A file that cannot be replaced: every disc that was to be written counts.
    WriteTextLines(ini, {"[CDDB]"});
    SetAttr(ini, vbReadOnly);
    const CdPlayerIniExportResult refused = exportAll();
    EXPECT_EQ(refused.tried, 3);
    EXPECT_EQ(refused.skipped, 0);
    EXPECT_EQ(refused.failed, 3);
    EXPECT_EQ(bytes(), "[CDDB]\r\n");
}

} // namespace
