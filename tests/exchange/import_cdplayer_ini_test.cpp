#include "import_fixture.h"

namespace {

using importtest::ImportTest;

class IniImportTest : public ImportTest {
protected:
    void writeIni(const QStringList& lines)
    {
        QString text;
        for (const QString& l : lines)
            text += l + "\r\n";
        QFile f(GetWindowsDir() + "/cdplayer.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(EncodeAnsi(text));
    }
    // OK with only this source checked and the defaults Pop / Britpop.
    void importIni(bool warn, bool overwrite)
    {
        frmImport& w = window();
        ASSERT_TRUE(w.Check1(0).Enabled());
        checkSources(true, false, false);
        chooseDefaults("Pop", "Britpop");
        w.Check2(1).SetValue(warn ? vbChecked : vbUnchecked);
        w.Check2(0).SetValue(overwrite ? vbChecked : vbUnchecked);
        w.cmdOK_Click();
        EXPECT_FALSE(Forms::IsLoaded<frmImport>());
    }
    static QString warning(const QString& title)
    {
        return "The cd with title '" + title +
               "' cannot be added and will be skipped.\r\rMost likely reason is that it allready existed in "
               "Corvale's Database.";
    }
};

TEST_F(IniImportTest, DiscSectionsBecomeAudioTitles)
{
    writeIni({"[CDDB]", "version=1",
              "[1A]", "artist=Guns N' Roses", "title=Appetite", "numtracks=3", "1=Sweet",
              "[FF]", "artist=queen", "title=Only One", "numtracks=1", "0=The One",
              "[2B]", "artist=Queen", "title=No Count",
              "[cddb]", "title=Lower",
              "[XYZ]", "title=Not Hex"});
    for (int i = 0; i < 4; ++i)
        boxes.answer(vbOK);
    importIni(true, false);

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

    const int32_t appetite = scalar("select idcd from title where TitleID = 26").toLong();
    ASSERT_GT(appetite, 0);
    const QString where = QString(" from title where idcd = %1").arg(appetite);
    EXPECT_EQ(scalar("select nmcd" + where).toString(), "Appetite");
    EXPECT_EQ(scalar("select idplatform" + where).toLong(), 1);
    EXPECT_EQ(scalar("select idtype" + where).toLong(), 3);
    EXPECT_EQ(scalar("select idspecific" + where).toLong(), 3);
    EXPECT_EQ(scalar("select idmediatype" + where).toLong(), 1);
    EXPECT_EQ(scalar("select nrcds" + where).toLong(), 1);
    EXPECT_EQ(scalar("select NumTracks" + where).toLong(), 3);
    EXPECT_EQ(scalar("select created" + where).toDate(), Today());
    const int32_t vendor = scalar("select idvendor" + where).toLong();
    EXPECT_EQ(scalar(QString("select nmvendor from vendor where idplatform = 1 and idvendor = %1").arg(vendor)).toString(),
              "Guns N' Roses");
    EXPECT_EQ(tracksOf(appetite), (QStringList{"0:Track 1", "1:Sweet", "2:Track 3"}));

    // an existing artist is found without regard to case
    EXPECT_EQ(scalar("select idvendor from title where TitleID = 255").toLong(), 1);
    // the discs that went wrong left nothing behind
    EXPECT_EQ(count("title where nmcd in ('No Count', 'Lower', 'Not Hex')"), 0);
}

TEST_F(IniImportTest, KnownDiscIsSkippedOrOverwritten)
{
    gDatabase->Execute("UPDATE title SET TitleID = 26, created = '2001-02-03' WHERE idcd = 1");
    writeIni({"[1A]", "artist=Queen", "title=Opera Remastered", "numtracks=2", "0=Death", "1=Lazing"});

    boxes.answer(vbOK);
    importIni(false, false);
    EXPECT_EQ(boxes.last().prompt,
              "Tried to import 1 title(s) from Windows Default CD-player\r\nOf those 1 went wrong because of "
              "duplicates.");
    EXPECT_EQ(scalar("select nmcd from title where idcd = 1").toString(), "A Night at the Opera");
    EXPECT_EQ(tracksOf(1).size(), 3);

    boxes.answer(vbOK);
    importIni(false, true);
    EXPECT_EQ(boxes.last().prompt,
              "Tried to import 1 title(s) from Windows Default CD-player\r\nOf those 0 went wrong because of "
              "duplicates.");
    EXPECT_EQ(count("title where TitleID = 26"), 1);
    EXPECT_EQ(scalar("select nmcd from title where idcd = 1").toString(), "Opera Remastered");
    EXPECT_EQ(scalar("select idtype from title where idcd = 1").toLong(), 3);
    EXPECT_EQ(scalar("select modified from title where idcd = 1").toDate(), Today());
    EXPECT_EQ(scalar("select created from title where idcd = 1").toDate(), QDate(2001, 2, 3));
    EXPECT_EQ(tracksOf(1), (QStringList{"0:Death", "1:Lazing"}));
}

TEST_F(IniImportTest, DiscWhoseTracksFailLeavesNoHalfTitle)
{
    // a track name longer than its column
    writeIni({"[3C]", "artist=Queen", "title=Too Long", "numtracks=2", "0=ok", "1=" + QString(300, 'x')});
    boxes.answer(vbOK);
    importIni(false, false);
    EXPECT_EQ(count("title where TitleID = 60"), 0);
    EXPECT_EQ(count("Tracks where TrackName = 'ok'"), 0);
}

} // namespace
