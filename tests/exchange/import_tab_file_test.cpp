#include "import_fixture.h"

namespace {

using importtest::ImportTest;

class TabImportTest : public ImportTest {
protected:
    // Runs OK with only the TAB source checked, picking path in its dialog.
    void importFile(const QString& path, bool warn = false)
    {
        frmImport& w = window();
        checkSources(false, false, true);
        w.Check2(1).SetValue(warn ? vbChecked : vbUnchecked);
        pickFileWhenAsked(path);
        w.cmdOK_Click();
        EXPECT_FALSE(Forms::IsLoaded<frmImport>());
    }
};

const QString kGoodLine = QStringLiteral(
    "Vinyl World\tHeavy\tThrash\tMetal 'n' Co\tRide the Line\tLP\tLBL-1\t42\tside a<NEWLINE>side b\t1234\t2\t"
    "memo a<NEWLINE>memo b\tFirst<NEWLINE>Second<NEWLINE>Dropped\t3");

TEST_F(TabImportTest, LineBecomesTitleWithItsLookupsAndTracks)
{
    const QString path = writeLines("titles.txt", {kGoodLine});
    boxes.answer(vbOK);
    importFile(path);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt,
              "Tried to import 1 title(s) from TAB delimited file\r\nOf those 0 went wrong.");
    EXPECT_EQ(boxes.last().icon, vbInformation);

    dao::RecordsetPtr rs = gDatabase->OpenRecordset(
        "select * from title, platform, type, specific, vendor, mediatype where title.idplatform = "
        "platform.idplatform and title.idtype = type.idtype and title.idspecific = specific.idspecific and "
        "title.idvendor = vendor.idvendor and title.idmediatype = mediatype.idmediatype and nmcd = 'Ride the Line'",
        dao::dbOpenSnapshot);
    ASSERT_FALSE(rs->Eof());
    const auto v = [&](const char* name) { return rs->Fields(QString::fromLatin1(name)).Value(); };
    EXPECT_EQ(v("nmplatform").toString(), "Vinyl World");
    EXPECT_EQ(v("nmtype").toString(), "Heavy");
    EXPECT_EQ(v("nmspecific").toString(), "Thrash");
    EXPECT_EQ(v("nmvendor").toString(), "Metal 'n' Co");
    EXPECT_EQ(v("vendor.idplatform").toLong(), v("platform.idplatform").toLong());
    EXPECT_EQ(v("nmmediatype").toString(), "LP");
    EXPECT_EQ(v("mediatype.iddevicetype").toLong(), 1);
    EXPECT_EQ(v("label").toString(), "LBL-1");
    EXPECT_EQ(v("rating").toLong(), 42);
    EXPECT_EQ(v("listing").toString(), "side a\r\nside b");
    EXPECT_EQ(v("TitleID").toLong(), 1234);
    EXPECT_EQ(v("NumTracks").toLong(), 2);
    EXPECT_EQ(v("memo").toString(), "memo a\r\nmemo b");
    EXPECT_EQ(v("nrcds").toLong(), 3);
    EXPECT_EQ(v("title.iddevicetype").toLong(), 1);
    EXPECT_EQ(v("idfilesystem").toLong(), 1);
    EXPECT_EQ(v("capacity").toLong(), 0);
    EXPECT_EQ(v("price").toDouble(), 0.0);
    EXPECT_EQ(v("created").toDate(), Today());
    EXPECT_EQ(v("modified").toDate(), Today());
    EXPECT_EQ(tracksOf(v("idcd").toLong()), (QStringList{"0:First", "1:Second"}));   // the extra name dropped
}

TEST_F(TabImportTest, EmptyColumnsTakeTheirDefaults)
{
    const QString path = writeLines("titles.txt", {"Audio\tRock\tClassic Rock\tQueen\tSparse\tCD-ROM\t\t\t\t\t\t\t\t"});
    boxes.answer(vbOK);
    importFile(path);
    const Variant id = scalar("select idcd from title where nmcd = 'Sparse'");
    ASSERT_FALSE(id.isEmpty());
    const QString where = " from title where idcd = " + id.toString();
    EXPECT_EQ(scalar("select rating" + where).toLong(), 0);
    EXPECT_EQ(scalar("select nrcds" + where).toLong(), 1);
    EXPECT_TRUE(scalar("select TitleID" + where).isNull());
    EXPECT_EQ(scalar("select listing" + where).toString(), NoValueMarker);
    EXPECT_EQ(scalar("select memo" + where).toString(), NoValueMarker);
    EXPECT_EQ(scalar("select idvendor" + where).toLong(), 1);   // the existing Queen
    EXPECT_EQ(count("vendor"), 4);   // nothing added
    EXPECT_TRUE(tracksOf(id.toLong()).isEmpty());
}

TEST_F(TabImportTest, FailingLineLeavesNoTitleAndNoTracks)
{
    struct Case {
        QString line;
        int error;
        const char* title;
    };
    const QString head = "Audio\tRock\tClassic Rock\tQueen\tBad one\tCD-ROM\t\t";
    const Case cases[] = {
        {"Audio\tRock\tClassic Rock", 9, ""},                                          // short line
        {head + "abc\t\t\t0\t\t\t1", 13, "Bad one"},                                   // rating no number
        {head + "0\t\t\t0\t\t\t300", 6, "Bad one"},                                    // discs beyond 8 bits
        {head + "0\t\t\t256\t\t\t1", 6, "Bad one"},                                    // tracks beyond 8 bits
        {head + "0\t\t\t3\t\tOne<NEWLINE>Two\t1", 9, "Bad one"},                      // fewer names than tracks
        {head + "0\t\t1\t1\t\tOne\t1", 3022, "Bad one"},                               // disc id taken
    };
    gDatabase->Execute("UPDATE title SET TitleID = 1 WHERE idcd = 1");
    QStringList lines;
    for (const Case& c : cases)
        lines << c.line;
    const QString path = writeLines("bad.txt", lines);
    const int titles = count("title");
    const int tracks = count("Tracks");
    for (int i = 0; i <= int(std::size(cases)); ++i)
        boxes.answer(vbOK);
    importFile(path, true);

    ASSERT_EQ(boxes.count(), int(std::size(cases)) + 1);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].line.toStdString());
        const DialogRecord& box = boxes.boxes()[i];
        EXPECT_TRUE(box.prompt.startsWith(QString("Error %1: ").arg(cases[i].error))) << box.prompt.toStdString();
        EXPECT_EQ(box.icon, vbCritical);
        EXPECT_EQ(box.title, QString("Error adding title ") + cases[i].title);
    }
    EXPECT_EQ(boxes.boxes()[2].prompt, "Error 6: Overflow");
    EXPECT_EQ(boxes.last().prompt, "Tried to import 6 title(s) from TAB delimited file\r\nOf those 6 went wrong.");
    EXPECT_EQ(count("title"), titles);
    EXPECT_EQ(count("Tracks"), tracks);
}

TEST_F(TabImportTest, BlankLinesAreNotCountedAndGoodLinesStillImport)
{
    const QString path = writeLines("mixed.txt", {"   ", kGoodLine, "", "Audio\tshort"});
    boxes.answer(vbOK);
    importFile(path);
    EXPECT_EQ(boxes.last().prompt, "Tried to import 2 title(s) from TAB delimited file\r\nOf those 1 went wrong.");
    EXPECT_EQ(count("title where nmcd = 'Ride the Line'"), 1);
}

TEST_F(TabImportTest, FileIsReadInTheCodePage)
{
    const QString path = writeFile("cp.txt", QByteArray("Audio\tRock\tClassic Rock\tQueen\tCaf\xe9 del Mar\tCD-ROM\t\t\t\t\t\t\t\t\r\n"));
    frmImport& w = window();
    w.Check2(2).SetValue(vbUnchecked);   // no summary
    importFile(path);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count(QString::fromUtf8("title where nmcd = 'Caf\u00e9 del Mar'")), 1);
}

TEST_F(TabImportTest, CancelledDialogImportsNothingAndShowsNothing)
{
    const int titles = count("title");
    importFile(QString());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("title"), titles);
}

TEST_F(TabImportTest, AddedTitleShowsInTheList)
{
    const QString path = writeLines("titles.txt", {"Audio\tRock\tClassic Rock\tQueen\tNew Album\tCD-ROM\t\t\t\t\t\t\t\t"});
    boxes.answer(vbOK);
    importFile(path);
    selectFolder("root");
    ListView& list = Forms::Get<frmMain>().ListView1;
    bool listed = false;
    for (int i = 1; i <= list.ListItems().Count(); ++i)
        listed = listed || list.ListItems()(i).Text() == "New Album";
    EXPECT_TRUE(listed);
    EXPECT_FALSE(gListChanged);
}

} // namespace
