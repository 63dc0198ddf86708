/*
 * Checks the import of tab delimited text, where one line of fourteen columns becomes a title with
 * its platform, type, specific kind, vendor, media type and tracks. Each test writes a file to the
 * sources folder, queues answers for the boxes, and lets importFile pick the file in the open
 * dialog and press OK. A line that fails is counted and stores neither title nor tracks, but the
 * lines around it still go in. Lookup entries that such a line has added stay in the catalogue.
 */
#include "import_fixture.h"

namespace {

using importtest::ImportTest;

// No default type or kind is chosen here, since each line names its own.
class TabImportTest : public ImportTest {
protected:
    // Runs OK with only the TAB source checked, picking path in its dialog.
    void importFile(const QString& path, bool warn = false)
    {
        frmImport& w = window();
        checkSources(false, false, true);
        // Check2(2), the summary, is left as it is, so a test can switch it off before calling
        // this.
        w.Check2(1).SetValue(warn ? vbChecked : vbUnchecked);
        // Has to be arranged before the click: cmdOK_Click does not return until the dialog has
        // been answered.
        pickFileWhenAsked(path);
        w.cmdOK_Click();
        // Expected after a cancelled dialog too.
        EXPECT_FALSE(Forms::IsLoaded<frmImport>());
    }
};

// The columns are platform, type, specific, vendor, title, media type, label, rating, listing,
// disc id, number of tracks, memo, track names and number of discs. <NEWLINE> stands for a line
// break in listing and memo and separates the names of tracks. Three names are given for two
// tracks.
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

    // Joins the title to all its lookup tables, so a row comes back only if every id stored in the
    // title leads to an entry.
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(
        "select * from title, platform, type, specific, vendor, mediatype where title.idplatform = "
        "platform.idplatform and title.idtype = type.idtype and title.idspecific = specific.idspecific and "
        "title.idvendor = vendor.idvendor and title.idmediatype = mediatype.idmediatype and nmcd = 'Ride the Line'",
        dao::dbOpenSnapshot);
    ASSERT_FALSE(rs->Eof());
    // A column found in more than one of the joined tables has to be asked for with its table
    // name, as in "title.iddevicetype".
    const auto v = [&](const char* name) { return rs->Fields(QString::fromLatin1(name)).Value(); };
    EXPECT_EQ(v("nmplatform").toString(), "Vinyl World");
    EXPECT_EQ(v("nmtype").toString(), "Heavy");
    EXPECT_EQ(v("nmspecific").toString(), "Thrash");
    EXPECT_EQ(v("nmvendor").toString(), "Metal 'n' Co");
    // A vendor belongs to a platform, so the new vendor must hang under the new platform.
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
    // From here on the values have no column in the file; they are what the import fills in by
    // itself.
    EXPECT_EQ(v("title.iddevicetype").toLong(), 1);
    EXPECT_EQ(v("idfilesystem").toLong(), 1);
    EXPECT_EQ(v("capacity").toLong(), 0);
    EXPECT_EQ(v("price").toDouble(), 0.0);
    EXPECT_EQ(v("created").toDate(), Today());
    EXPECT_EQ(v("modified").toDate(), Today());
    EXPECT_EQ(Tracks(v("idcd").toLong()), (QStringList{"0:First", "1:Second"}));   // the extra name dropped
}

TEST_F(TabImportTest, EmptyColumnsTakeTheirDefaults)
{
    // The six names are given and the eight columns after them are empty.
    const QString path = writeLines("titles.txt", {"Audio\tRock\tClassic Rock\tQueen\tSparse\tCD-ROM\t\t\t\t\t\t\t\t"});
    boxes.answer(vbOK);
    importFile(path);
    const Variant id = scalar("select idcd from title where nmcd = 'Sparse'");
    ASSERT_FALSE(id.isEmpty());
    const QString where = " from title where idcd = " + id.toString();
    EXPECT_EQ(scalar("select rating" + where).toLong(), 0);
    EXPECT_EQ(scalar("select nrcds" + where).toLong(), 1);
    // An empty id is stored as Null, not as 0, so titles without an id do not share one.
    EXPECT_TRUE(scalar("select TitleID" + where).isNull());
    EXPECT_EQ(scalar("select listing" + where).toString(), NoValueMarker);
    EXPECT_EQ(scalar("select memo" + where).toString(), NoValueMarker);
    EXPECT_EQ(scalar("select idvendor" + where).toLong(), 1);   // the existing Queen
    EXPECT_EQ(count("vendor"), 4);   // nothing added
    EXPECT_TRUE(Tracks(id.toLong()).isEmpty());
}

TEST_F(TabImportTest, FailingLineLeavesNoTitleAndNoTracks)
{
    // title is the name expected in the box's caption; it is empty for a line too short to have
    // reached the title column.
    struct Case {
        QString line;
        int error;
        const char* title;
    };
    // Ends after the empty label, so each text appended below starts with the rating.
    const QString head = "Audio\tRock\tClassic Rock\tQueen\tBad one\tCD-ROM\t\t";
    // The numbers are runtime and database errors: 9 for a missing element, 13 for text that is no
    // number, 6 for a number outside its column, 3022 for a duplicate key. Thus "32768" is well
    // formed but one above the 16-bit limit and gives 6, while "0x10" is no decimal number and
    // gives 13.
    const Case cases[] = {
        {"Audio\tRock\tClassic Rock", 9, ""},                                          // short line
        {head + "abc\t\t\t0\t\t\t1", 13, "Bad one"},                                   // rating no number
        {head + "0\t\t\t0\t\t\t300", 6, "Bad one"},                                    // discs beyond 8 bits
        {head + "0\t\t\t256\t\t\t1", 6, "Bad one"},                                    // tracks beyond 8 bits
        {head + "0\t\t\t3\t\tOne<NEWLINE>Two\t1", 9, "Bad one"},                      // fewer names than tracks
        {head + "0\t\t1\t1\t\tOne\t1", 3022, "Bad one"},                               // disc id taken
        // number columns are decimal integers of their width, nothing else
        {head + "2.5\t\t\t0\t\t\t1", 13, "Bad one"},
        {head + "&H10\t\t\t0\t\t\t1", 13, "Bad one"},
        {head + " 5\t\t\t0\t\t\t1", 13, "Bad one"},
        {head + "+5\t\t\t0\t\t\t1", 13, "Bad one"},
        {head + "1e2\t\t\t0\t\t\t1", 13, "Bad one"},
        {head + "-\t\t\t0\t\t\t1", 13, "Bad one"},
        {head + "32768\t\t\t0\t\t\t1", 6, "Bad one"},
        {head + "-32769\t\t\t0\t\t\t1", 6, "Bad one"},
        {head + "0\t\t2147483648\t0\t\t\t1", 6, "Bad one"},
        {head + "0\t\t0x10\t0\t\t\t1", 13, "Bad one"},
        {head + "0\t\t\t1.0\t\tOne\t1", 13, "Bad one"},
        {head + "0\t\t\t-1\t\t\t1", 6, "Bad one"},
        {head + "0\t\t\t0\t\t\t1,5", 13, "Bad one"},
        {head + "0\t\t\t0\t\t\t99999999999999999999", 6, "Bad one"},
    };
    // Takes disc id 1, which the line expecting 3022 then tries to use again.
    gDatabase->Execute("UPDATE title SET TitleID = 1 WHERE idcd = 1");
    QStringList lines;
    for (const Case& c : cases)
        lines << c.line;
    const QString path = writeLines("bad.txt", lines);
    const int titles = count("title");
    const int tracks = count("Tracks");
    // Runs one step beyond the cases, because the summary needs an answer as well.
    for (int i = 0; i <= int(std::size(cases)); ++i)
        boxes.answer(vbOK);
    importFile(path, true);

    ASSERT_EQ(boxes.count(), int(std::size(cases)) + 1);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].line.toStdString());
        const DialogRecord& box = boxes.boxes()[i];
        // Only the number is compared for every case; the full wording is checked for one of them
        // below.
        EXPECT_TRUE(box.prompt.startsWith(QString("Error %1: ").arg(cases[i].error))) << box.prompt.toStdString();
        EXPECT_EQ(box.icon, vbCritical);
        EXPECT_EQ(box.title, QString("Error adding title ") + cases[i].title);
    }
    EXPECT_EQ(boxes.boxes()[2].prompt, "Error 6: Overflow");
    // All cases fail, so the same number fills both places of %1.
    EXPECT_EQ(boxes.last().prompt, QString("Tried to import %1 title(s) from TAB delimited file\r\nOf those %1 went wrong.")
                                       .arg(std::size(cases)));
    EXPECT_EQ(count("title"), titles);
    EXPECT_EQ(count("Tracks"), tracks);
}

TEST_F(TabImportTest, BlankLinesAreNotCountedAndGoodLinesStillImport)
{
    // The line of blanks and the empty line are not counted. Of the two that remain, the last has
    // only two columns and fails.
    const QString path = writeLines("mixed.txt", {"   ", kGoodLine, "", "Audio\tshort"});
    boxes.answer(vbOK);
    importFile(path);
    EXPECT_EQ(boxes.last().prompt, "Tried to import 2 title(s) from TAB delimited file\r\nOf those 1 went wrong.");
    EXPECT_EQ(count("title where nmcd = 'Ride the Line'"), 1);
}

TEST_F(TabImportTest, FileIsReadInTheCodePage)
{
    // Without a mark at its start the file is taken to be in the code page, where the single byte
    // E9 is the accented e.
    const QString path = writeFile("cp.txt", QByteArray("Audio\tRock\tClassic Rock\tQueen\tCaf\xe9 del Mar\tCD-ROM\t\t\t\t\t\t\t\t\r\n"));
    frmImport& w = window();
    // importFile works on this same loaded window, so the setting still holds when OK is pressed.
    w.Check2(2).SetValue(vbUnchecked);   // no summary
    importFile(path);
    // With the summary off and no failure no box may come up, so no answer is queued.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count(QString::fromUtf8("title where nmcd = 'Caf\u00e9 del Mar'")), 1);
}

TEST_F(TabImportTest, CancelledDialogImportsNothingAndShowsNothing)
{
    const int titles = count("title");
    // An empty path cancels the dialog. The import then ends without even a summary.
    importFile(QString());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("title"), titles);
}

TEST_F(TabImportTest, AddedTitleShowsInTheList)
{
    const QString path = writeLines("titles.txt", {"Audio\tRock\tClassic Rock\tQueen\tNew Album\tCD-ROM\t\t\t\t\t\t\t\t"});
    boxes.answer(vbOK);
    importFile(path);
    // Selects the root folder so that the list covers the title just added.
    SelectFolder("root");
    ListView& list = Forms::Get<frmMain>().ListView1;
    bool listed = false;
    // List items are numbered from 1.
    for (int i = 1; i <= list.ListItems().Count(); ++i)
        listed = listed || list.ListItems()(i).Text() == "New Album";
    EXPECT_TRUE(listed);
    EXPECT_FALSE(gListChanged);
}

TEST_F(TabImportTest, NumbersAtTheEdgesOfTheirColumnsImport)
{
    const QString head = "Audio\tRock\tClassic Rock\tQueen\t";
    // The first two rows hold the ends of each range: 16 bits for the rating, 32 bits for the disc
    // id, 0 to 255 for tracks and discs. In the third, leading zeros do not mean octal: "007" is
    // 7, "-0012" is -12, and "-0" is 0.
    const struct {
        QString line;
        const char* title;
        int32_t rating, titleId, numTracks, nrcds;
    } cases[] = {
        {head + "Low\tCD-ROM\t\t-32768\t\t-2147483648\t0\t\t\t0", "Low", -32768, INT32_MIN, 0, 0},
        {head + "High\tCD-ROM\t\t32767\t\t2147483647\t1\t\tOne\t255", "High", 32767, INT32_MAX, 1, 255},
        {head + "Zeros\tCD-ROM\t\t007\t\t-0012\t02\t\tA<NEWLINE>B\t-0", "Zeros", 7, -12, 2, 0},
    };
    QStringList lines;
    for (const auto& c : cases)
        lines << c.line;
    boxes.answer(vbOK);
    // Warnings are on while only the summary has an answer, so no line may fail.
    importFile(writeLines("edges.txt", lines), true);
    EXPECT_EQ(boxes.last().prompt, "Tried to import 3 title(s) from TAB delimited file\r\nOf those 0 went wrong.");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const QString where = QString(" from title where nmcd = '%1'").arg(c.title);
        EXPECT_EQ(scalar("select rating" + where).toLong(), c.rating);
        EXPECT_EQ(scalar("select TitleID" + where).toLong(), c.titleId);
        EXPECT_EQ(scalar("select NumTracks" + where).toLong(), c.numTracks);
        EXPECT_EQ(scalar("select nrcds" + where).toLong(), c.nrcds);
    }
}

TEST_F(TabImportTest, PaddedNamesFindTheirEntries)
{
    // Counted beforehand: if a padded name were not trimmed before the lookup, a second entry
    // would be added and one of these would grow.
    const int platforms = count("platform"), types = count("type"), specifics = count("specific"),
              vendors = count("vendor"), mediatypes = count("mediatype");
    boxes.answer(vbOK);
    importFile(writeLines("padded.txt", {" Audio \t  Rock\tClassic Rock  \t Queen \tPadded\t CD-ROM \t\t\t\t\t\t\t\t"}));
    EXPECT_EQ(boxes.last().prompt, "Tried to import 1 title(s) from TAB delimited file\r\nOf those 0 went wrong.");
    EXPECT_EQ(count("platform"), platforms);
    EXPECT_EQ(count("type"), types);
    EXPECT_EQ(count("specific"), specifics);
    EXPECT_EQ(count("vendor"), vendors);
    EXPECT_EQ(count("mediatype"), mediatypes);
    EXPECT_EQ(count("title, vendor where title.idvendor = vendor.idvendor and nmvendor = 'Queen' and nmcd = 'Padded'"), 1);
}

TEST_F(TabImportTest, ALineWhoseNameIsRefusedFailsAndStoresNoTitle)
{
    // An empty name column asks for the name; a cancelled prompt gives the
    // line no entry, so it fails like any other.
    const QString path = writeLines("unnamed.txt", {"Audio\tRock\tClassic Rock\t\tNo Artist\tCD-ROM\t\t\t\t\t\t\t\t",
                                                    "\tRock\tClassic Rock\tQueen\tNo Platform\tCD-ROM\t\t\t\t\t\t\t\t",
                                                    "Audio\tRock\tClassic Rock\t\tNamed\tCD-ROM\t\t\t\t\t\t\t\t"});
    const int titles = count("title");
    // The queue follows the order of the lines: the first two each use a cancelled prompt and then
    // an error box, the third uses a typed name, and the summary comes last. Prompts are recorded
    // like boxes, which makes six, with the errors at 1 and 3.
    boxes.cancelInput();
    boxes.answer(vbOK);
    boxes.cancelInput();
    boxes.answer(vbOK);
    boxes.answerText("Freddie");
    boxes.answer(vbOK);
    importFile(path, true);
    ASSERT_EQ(boxes.count(), 6);
    // 3201 is the database's refusal of a row whose related record does not exist.
    EXPECT_TRUE(boxes.boxes()[1].prompt.startsWith("Error 3201: ")) << boxes.boxes()[1].prompt.toStdString();
    EXPECT_EQ(boxes.boxes()[1].title, "Error adding title No Artist");
    EXPECT_EQ(boxes.boxes()[3].title, "Error adding title No Platform");
    EXPECT_EQ(boxes.last().prompt, "Tried to import 3 title(s) from TAB delimited file\r\nOf those 2 went wrong.");
    // Only the third line, whose vendor was typed in, adds a title.
    EXPECT_EQ(count("title"), titles + 1);
    EXPECT_EQ(count("title where idvendor = 0 or idplatform = 0"), 0);
    EXPECT_EQ(count("title, vendor where title.idvendor = vendor.idvendor and nmvendor = 'Freddie'"), 1);
}

TEST_F(TabImportTest, NamesAndTextsWithNulOrQuotesGoInAsGiven)
{
    const QString nul = QString(QChar(0));
    // Holds a NUL and both kinds of quotes. The title below also holds text that would change a
    // statement if it were pasted into the SQL unquoted.
    const QString vendor = "AC" + nul + "DC 'n' \"Friends\"";
    const QString title = "Back" + nul + "in Black ' or 1=1 --";
    // The disc id is left empty, so the same line can be imported twice without a clash of ids.
    const QString line = "Audio\tRock\tClassic Rock\t" + vendor + "\t" + title + "\tCD-ROM\tl" + nul +
                         "bl\t\t\t\t1\tm" + nul + "emo\tHells" + nul + "Bells\t";
    // The second copy must find the vendor stored by the first, NUL included, instead of adding
    // another.
    const QString path = writeFile("nul.txt", EncodeAnsi(line + "\r\n" + line + "\r\n"));
    gDatabase->Execute("UPDATE title SET TitleID = NULL");
    boxes.answer(vbOK);
    importFile(path, true);
    EXPECT_EQ(boxes.last().prompt, "Tried to import 2 title(s) from TAB delimited file\r\nOf those 0 went wrong.");
    // The title is bound as a parameter, so its quotes and its NUL need no escaping.
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(
        "select * from title, vendor where title.idvendor = vendor.idvendor and nmcd = ?", dao::Params{Variant(title)});
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields("nmvendor").Value().toString(), vendor);
    EXPECT_EQ(rs->Fields("label").Value().toString(), "l" + nul + "bl");
    EXPECT_EQ(rs->Fields("memo").Value().toString(), "m" + nul + "emo");
    EXPECT_EQ(Tracks(rs->Fields("idcd").Value().toLong()), QStringList{"0:Hells" + nul + "Bells"});
    // There must be a second row, the title of the second copy.
    rs->MoveNext();
    EXPECT_FALSE(rs->Eof());
    dao::RecordsetPtr vendors =
        gDatabase->OpenRecordset("select count(*) from vendor where nmvendor = ?", dao::Params{Variant(vendor)});
    EXPECT_EQ(vendors->Fields(0).Value().toLong(), 1);
}

TEST_F(TabImportTest, EveryLineIsCommittedAndAFailedLineTakesOnlyItself)
{
    QStringList lines;
    // Every tenth line (9, 19 and 29) has "bad" as its rating and fails, which leaves 27 of 30.
    // Each line carries one track.
    for (int i = 0; i < 30; ++i)
        lines << QString("Audio\tRock\tClassic Rock\tQueen\tGroup %1\tCD-ROM\t\t%2\t\t\t1\t\tT%1\t")
                     .arg(i)
                     .arg(i % 10 == 9 ? "bad" : "1");
    boxes.answer(vbOK);
    importFile(writeLines("group.txt", lines));
    EXPECT_EQ(boxes.last().prompt, "Tried to import 30 title(s) from TAB delimited file\r\nOf those 3 went wrong.");
    // nothing is left open: the catalogue holds every good line for good
    int error = 0;
    // A rollback with no transaction open raises 3034. If the import had left one open, the call
    // would succeed, error would stay 0 and the titles would be lost.
    try {
        gDatabase->Rollback();
    } catch (const RtError& e) {
        error = e.number();
    }
    EXPECT_EQ(error, 3034);
    // The engine's wildcard is *, not %.
    EXPECT_EQ(count("title where nmcd like 'Group*'"), 27);
    // One track per good title; a track left over from a failed line would have no title to join.
    EXPECT_EQ(count("Tracks, title where Tracks.idcd = title.idcd and nmcd like 'Group*'"), 27);
}

TEST_F(TabImportTest, EntriesAddedWithoutATitleShowInTheTree)
{
    boxes.answer(vbOK);
    // The line asks for two tracks but names none, so it fails, yet the platform it names is new
    // and has been added by then.
    importFile(writeLines("lost.txt", {"Laserdisc\tRock\tClassic Rock\tQueen\tLost\tCD-ROM\t\t\t\t\t2\t\t\t"}));
    EXPECT_EQ(boxes.last().prompt, "Tried to import 1 title(s) from TAB delimited file\r\nOf those 1 went wrong.");
    EXPECT_EQ(count("platform where nmplatform = 'Laserdisc'"), 1);
    // The tree has to show the new platform even though no title came with it.
    const TreeNodes& nodes = Forms::Get<frmMain>().TV1.Nodes();
    bool shown = false;
    for (int i = 1; i <= nodes.Count(); ++i)
        shown = shown || nodes(i).Text() == "Laserdisc";
    EXPECT_TRUE(shown);
    EXPECT_FALSE(gTreeChanged);
}

TEST_F(TabImportTest, FileMarkedAsUtf8IsReadAsUtf8)
{
    const int platforms = count("platform");
    const QString line = QString::fromUtf8("Audio\tRock\tClassic Rock\tBj\u00f6rk\t\u5468\u6770\u4f26 / \u5341\u4e00\u6708\t"
                                           "CD-ROM\t\t\t\t\t1\t\t\u00c9t\u00e9\t");
    boxes.answer(vbOK);
    // The three bytes in front are the UTF-8 byte order mark, which makes the import read the file
    // as UTF-8 instead of in the code page.
    importFile(writeFile("marked.txt", QByteArray("\xEF\xBB\xBF") + (line + "\r\n").toUtf8()));
    EXPECT_EQ(boxes.last().prompt, "Tried to import 1 title(s) from TAB delimited file\r\nOf those 0 went wrong.");
    // Had the mark stayed in the text, the first name would not match "Audio" and a new platform
    // would have been added.
    EXPECT_EQ(count("platform"), platforms);   // the mark is no part of the platform's name
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(
        "select * from title, vendor where title.idvendor = vendor.idvendor and title.idplatform = 1");
    bool found = false;
    // Goes through all titles of the platform and compares names here, passing over those of other
    // artists.
    for (; !rs->Eof(); rs->MoveNext()) {
        if (rs->Fields("nmvendor").Value().toString() != QString::fromUtf8("Bj\u00f6rk"))
            continue;
        found = true;
        EXPECT_EQ(rs->Fields("nmcd").Value().toString(), QString::fromUtf8("\u5468\u6770\u4f26 / \u5341\u4e00\u6708"));
        EXPECT_EQ(Tracks(rs->Fields("idcd").Value().toLong()), QStringList{QString::fromUtf8("0:\u00c9t\u00e9")});
    }
    EXPECT_TRUE(found);
}

TEST_F(TabImportTest, ValuesLongerThanTheirColumnAreCutAndTheLineKept)
{
    // The catalogue's columns: title 100, label 32, vendor 100, track names 100.
    const QString face = QString::fromUtf8("\U0001F600");   // two UTF-16 units
    // 99 + 2 + 343 = 444. The column's end at 100 falls between the two halves of the face, so the
    // stored title stops at 99.
    const QString title = QString(99, 'T') + face + QString(343, 't');   // 444 units, the face across the cut
    const QString vendor = QString(118, 'V');
    const QString track = QString(288, 'N');
    const QString label = QString(40, 'L');
    const QString line = "Audio\tRock\tClassic Rock\t" + vendor + "\t" + title + "\tCD-ROM\t" + label +
                         "\t\t\t\t2\t\tShort<NEWLINE>" + track + "\t";
    boxes.answer(vbOK);
    // Written as UTF-8 with its mark because the face has no place in a one-byte code page.
    importFile(writeFile("long.txt", QByteArray("\xEF\xBB\xBF") + (line + "\r\n" + line + "\r\n").toUtf8()), true);
    ASSERT_EQ(boxes.count(), 1);
    // Vendor, title, label and second track are too long, four in each of two equal lines. The
    // vendor counts again for the second line although its entry already exists.
    EXPECT_EQ(boxes.last().prompt, "Tried to import 2 title(s) from TAB delimited file\r\nOf those 0 went wrong.\r\n"
                                   "8 value(s) longer than their column in Corvale's Database were shortened to fit.");
    const QString cutTitle = QString(99, 'T');
    EXPECT_EQ(count("title where nmcd = '" + cutTitle + "'"), 2);
    EXPECT_EQ(count("vendor where nmvendor = '" + QString(100, 'V') + "'"), 1);   // added once, found again
    // Two titles match; either will do, since both lines are the same.
    const int32_t idcd = scalar("select idcd from title where nmcd = '" + cutTitle + "'").toLong();
    EXPECT_EQ(scalar(QString("select label from title where idcd = %1").arg(idcd)).toString(), QString(32, 'L'));
    EXPECT_EQ(Tracks(idcd), (QStringList{"0:Short", "1:" + QString(100, 'N')}));
}

} // namespace
