/*
 * Runs each export destination through the window and compares what it leaves behind: the HTML
 * page, the clipboard report, the TAB file, cdplayer.ini and the player's database. SetUp has the
 * extra titles written into the catalogue before the program starts, and run() then selects
 * folder, destination and scope and presses OK. Save names and box answers must be queued before
 * run(), because the dialogs open while OK is being handled. Tests change the catalogue through
 * gDatabase, the program's own connection, so the next export sees the change. Several tests run
 * more than one export, and the counts of boxes add up over them.
 */
#include "export_test_fixture.h"

#include "core/shared_state.h"
#include "exchange/tab_line.h"
#include "platform/runtime/strings.h"
#include "platform/sys/ini.h"
#include "platform/sys/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

using exporttest::ExportTest;

// A cell with a single value stands on one line, as cell() builds it. The title, the vendor and a
// list of tracks are spread over several lines, with the start and the end of the cell on lines of
// their own, so the two halves are also compared separately.
const QString kCellStart = "<td align=\"left\" valign=\"top\"><small>";
const QString kCellEnd = "</small></td>";
QString cell(const QString& text)
{
    return kCellStart + text + kCellEnd;
}

// Besides the sample collection: a type "Odd" of the audio platform with a
// title whose track rows are missing and one without tracks, a data disc
// with a listing, and a second title of type "Pop".
void AddWriterTitles(dao::Database& db)
{
    // Title 5 claims 12 tracks and has no track rows; title 6 claims none and carries a listing,
    // which an audio title must not export. Their title ids are chosen for the player's file,
    // where -2 becomes FFFFFFFE and 255 becomes FF. The ids 5, 6 and 8 are fixed because the tests
    // address these titles by number.
    const char* statements[] = {
        "INSERT INTO type (idtype, nmtype, idplatform) VALUES (6, 'Odd', 1)",
        "INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (6, 'Strange', 6)",
        "INSERT INTO type (idtype, nmtype, idplatform) VALUES (5, 'Archive', 3)",
        "INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (5, 'Weekly', 5)",
        "INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (5, 'Self', 3)",
        "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype, "
        "rating, TitleID, NumTracks) VALUES (5, 'Silent <&> Disc', 1, 1, 1, 6, 6, 1, 1, 70, -2, 12)",
        "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype, "
        "rating, TitleID, NumTracks, listing) VALUES (6, 'No Tracks', 1, 1, 1, 6, 6, 1, 1, 75, 255, 0, 'lost')",
        "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype, "
        "rating) VALUES (8, 'Pop Caf\xc3\xa9', 1, 3, 1, 3, 3, 1, 1, 30)",
    };
    // The statements are UTF-8: the two bytes C3 A9 become the one letter at the end of "Pop
    // Café".
    for (const char* s : statements)
        db.Execute(QString::fromUtf8(s));
    // This title goes in through a recordset, which takes the line breaks and the marker as plain
    // values. No idcd is given, so the tests look it up by its name.
    dao::RecordsetPtr rs = db.OpenRecordset("title");
    rs->AddNew();
    rs->Fields("nmcd") = Variant("Backups");
    rs->Fields("nrcds") = Variant(int32_t(1));
    rs->Fields("idvendor") = Variant(int32_t(5));
    rs->Fields("idplatform") = Variant(int32_t(3));
    rs->Fields("idtype") = Variant(int32_t(5));
    rs->Fields("idspecific") = Variant(int32_t(5));
    rs->Fields("idmediatype") = Variant(int32_t(1));
    rs->Fields("rating") = Variant(int32_t(40));
    rs->Fields("listing") = Variant("a\r\nb\r\nc");
    // The marker is a stored text that stands for "no value". It is not Null, so each writer has
    // to turn it into an empty memo itself.
    rs->Fields("memo") = Variant(NoValueMarker);
    rs->Update();
    rs = db.OpenRecordset("select * from title where idcd = 6");
    // A row must be put into edit mode before its fields can be assigned, and Update then stores
    // it.
    rs->Edit();
    rs->Fields("memo") = Variant(NoValueMarker);
    rs->Update();
}

class ExportWritersTest : public ExportTest {
protected:
    void SetUp() override
    {
        oldTmp = qgetenv("TMPDIR");
        // The temporary folder is moved before the base class starts the program, so temporary
        // files end up in scratch, where a test can look for leftovers.
        qputenv("TMPDIR", scratch.path().toUtf8());
        prepareCatalog = AddWriterTitles;
        ExportTest::SetUp();
    }
    void TearDown() override
    {
        // The program is shut down while the variable still points to scratch; the old value comes
        // back after that.
        ExportTest::TearDown();
        qputenv("TMPDIR", oldTmp);
    }
    // One destination over a folder and scope; the summary stays on.
    void run(int destination, const QString& folder, int scope)
    {
        selectFolder(folder);
        onlyDestination(destination);
        window().Option1(scope).SetValue(true);
        // By the time the press returns, the queued answers have been used and the output is
        // complete, so a test can read the results straight away.
        pressOK();
    }
    void addTrack(int32_t idcd, int16_t trackId, const QString& name)
    {
        // Rows go in with whatever TrackID the caller gives, in any order. Several tests rely on
        // that to show that the writers sort by TrackID.
        dao::RecordsetPtr rs = gDatabase->OpenRecordset("Tracks");
        rs->AddNew();
        rs->Fields("idcd") = Variant(idcd);
        rs->Fields("TrackID") = Variant(trackId);
        rs->Fields("TrackName") = Variant(name);
        rs->Update();
    }

    TempFolder scratch;
    QByteArray oldTmp;
};

// ---------------------------------------------------------------------------
// HTML page

TEST_F(ExportWritersTest, HtmlPageGroupsByPlatformWithTheTickedFieldsAndOpensThePage)
{
    for (int i = 0; i < 10; ++i)
        window().Check3(i).SetValue(vbChecked);
    // The name has no extension; the export must add ".html" itself.
    answerSaves({"page"});
    boxes.answer(vbOK);
    run(0, "root", 2);

    const QString path = app.file("page.html");
    ASSERT_EQ(boxes.count(), 1);
    // Seven titles: three from the sample collection and the four added by AddWriterTitles.
    EXPECT_EQ(boxes.last().prompt, "7 titles have been exported to file '" + path + "'.");
    EXPECT_EQ(boxes.last().title, "Export to File Results");
    EXPECT_EQ(dialogTitles, QStringList({"Enter a name for the HTML-file"}));
    // The replaced launcher notes the command and starts nothing, so this is how opening the
    // finished page is seen.
    EXPECT_EQ(launched, QStringList({"xdg-open " + path}));

    const QStringList lines = fileLines(path);
    ASSERT_GT(lines.size(), 10);
    EXPECT_TRUE(lines[0].startsWith("<html><head><style TYPE=\"text/css\"><!--.subtitle"));
    EXPECT_TRUE(lines[1].endsWith("<font color=\"#000000\">7</font> title(s) in exportfile, "));
    // (90 + 50 + 20 + 70 + 75 + 40 + 30) / 7 = 53.57
    EXPECT_EQ(lines[2], "average rating: <font color=\"#000000\">54</font></small></small>");
    EXPECT_TRUE(lines[3].contains("Number of different platforms: <font color=\"#000000\">3</font>"));
    EXPECT_EQ(lines.last(), "</font><p></body></html>");
    // The page has one table for each platform, and each starts with this line, so counting them
    // counts the groups: audio, data discs and PC software.
    const int groups = int(std::count_if(lines.begin(), lines.end(), [](const QString& l) {
        return l.startsWith("<div align=\"left\"><table");
    }));
    EXPECT_EQ(groups, 3);

    // the rows' cells, in field order
    auto rowOf = [&](const QString& title) {
        // The title stands alone on its line. From there the search goes up to the row's opening
        // tag and down to its closing tag, and the lines between the two are the cells.
        const int at = int(lines.indexOf(title));
        EXPECT_GT(at, 1) << title.toStdString();
        int start = at;
        while (start > 0 && lines[start] != "<tr>")
            --start;
        int end = at;
        while (end < lines.size() - 1 && lines[end] != "</tr>")
            ++end;
        return lines.mid(start + 1, end - start - 1);
    };
    // Type, specific, rating, label, memo and number of discs follow title and vendor. The last
    // field gives two cells, the track count and the track names.
    EXPECT_EQ(rowOf("A Night at the Opera"),
              QStringList({kCellStart, "A Night at the Opera", kCellEnd, kCellStart, "Queen", kCellEnd,
                           cell("Rock"), cell("Classic Rock"), cell("90/100"), cell("OPERA"), cell("vinyl rip"),
                           cell("1"), cell("3 tracks"), kCellStart, "Death on Two Legs<BR>",
                           "Lazing on a Sunday Afternoon<BR>", "Bohemian Rhapsody<BR>", kCellEnd}));
    const QStringList silent = rowOf("Silent &lt;&amp;&gt; Disc");  // markup shows as text
    // The count comes from the title's own NumTracks and the names from the track rows, so 12
    // tracks can stand beside an empty list.
    EXPECT_EQ(silent.mid(silent.size() - 2), QStringList({cell("12 tracks"), cell("")}));
    const QStringList noTracks = rowOf("No Tracks");
    EXPECT_EQ(noTracks.mid(noTracks.size() - 2), QStringList({cell("0 tracks"), cell("")}));
    // Counted from the end: names, track count, number of discs, and then the memo as the fourth.
    EXPECT_EQ(noTracks[noTracks.size() - 4], cell(""));  // the marker memo is an empty cell
    const QStringList backups = rowOf("Backups");
    // A data disc shows its listing where an audio title shows its tracks, with a break for every
    // line end.
    EXPECT_EQ(backups.last(), cell("a<BR>b<BR>c"));
    const QStringList tools = rowOf("Disk Tools");  // platform 2: no cell for field 9
    EXPECT_EQ(tools.last(), cell("2"));
    EXPECT_FALSE(Forms::IsLoaded<frmExport>());
}

TEST_F(ExportWritersTest, HtmlAverageRoundsHalvesToEvenAndIsLeftOutWithoutTheRatingField)
{
    struct Case {
        int first, second;
        bool ratingTicked;
        QString line;
    };
    // (70 + 75) / 2 is 72.5 and goes down to 72, while (75 + 76) / 2 is 75.5 and goes up to 76.
    // Rounding halves up would give 73 in the first case, so it takes both cases to tell the two
    // rules apart.
    const Case cases[] = {
        {70, 75, true, "average rating: <font color=\"#000000\">72</font></small></small>"},
        {75, 76, true, "average rating: <font color=\"#000000\">76</font></small></small>"},
        {75, 76, false, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        gDatabase->Execute(QString("UPDATE title SET rating = %1 WHERE idcd = 3").arg(c.first));
        gDatabase->Execute(QString("UPDATE title SET rating = %1 WHERE idcd = 8").arg(c.second));
        // A new name for each case, so the save dialog has no existing file to ask about.
        const QString name = QString("avg%1").arg(++n);
        onlyFields(c.ratingTicked ? std::initializer_list<int>{1, 5} : std::initializer_list<int>{1});
        window().Check2(2).SetValue(vbUnchecked);
        answerSaves({name});
        // This folder holds exactly the titles 3 and 8, whose ratings were just set, so the
        // average depends on nothing else.
        run(0, "key1key3", 0);
        const QStringList lines = fileLines(app.file(name + ".html"));
        if (c.ratingTicked) {
            EXPECT_EQ(lines[2], c.line);
            EXPECT_TRUE(lines.contains(cell(QString::number(c.first) + "/100")));
        } else {
            // Without the rating field the average line is left out altogether, and the line about
            // the platforms moves up into its place.
            EXPECT_TRUE(lines[2].startsWith("<br><small><small>Number of different platforms"));
            EXPECT_FALSE(lines.join("").contains("/100"));
        }
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ExportWritersTest, HtmlPageIsWrittenInTheCodePageWithCrLf)
{
    onlyFields({1});
    window().Check2(2).SetValue(vbUnchecked);
    // With this box off the page is not opened after the export, which is why nothing has been
    // launched at the end.
    window().Check2(3).SetValue(vbUnchecked);
    answerSaves({"cafe.html"});
    run(0, "key1key3", 0);
    const QByteArray bytes = fixture::FileBytes(app.file("cafe.html"));
    // In Windows-1252 the accented letter is the single byte E9; the pair C3 A9 would mean that
    // the page was written as UTF-8.
    EXPECT_TRUE(bytes.contains("\r\nPop Caf\xe9\r\n"));
    EXPECT_FALSE(bytes.contains("\xc3\xa9"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    EXPECT_TRUE(launched.isEmpty());
}

TEST_F(ExportWritersTest, HtmlFailureAndCancelNeitherReportNorOpen)
{
    // a cancelled dialog: nothing written, nothing said, the window closes
    answerSaves({""});
    // An empty name cancels the save dialog. No box answer is queued, because none may appear.
    run(0, "key1key3", 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(Forms::IsLoaded<frmExport>());

    // a title without a rating counts as 0 and gets an empty rating cell
    gDatabase->Execute("UPDATE title SET rating = NULL WHERE idcd = 8");
    onlyFields({1, 5});
    answerSaves({"unrated.html"});
    boxes.answer(vbOK);
    run(0, "key1key3", 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Export to File Results");
    const QStringList unrated = fileLines(app.file("unrated.html"));
    EXPECT_EQ(unrated[2], "average rating: <font color=\"#000000\">10</font></small></small>");  // (20 + 0) / 2
    EXPECT_TRUE(unrated.contains(cell("")));
    EXPECT_TRUE(unrated.contains(cell("20/100")));
}

// A file export that fails part-way leaves an existing file as it was and no
// half-written file beside it; one that succeeds replaces it whole.
TEST_F(ExportWritersTest, FileExportsReplaceAnExistingFileOnlyWhenComplete)
{
    struct Case {
        int destination;
        const char* name;
        const char* resultTitle;
    };
    const Case cases[] = {
        {0, "page.html", "Export to File Results"},
        {2, "list.txt", "Export to TAB-delimited File Results"},
    };
    for (const Case& c : cases) {
        // Boxes add up over both passes of the loop, so each pass counts from where it began.
        const int base = boxes.count();
        const QString path = app.file(c.name);
        WriteTextLines(path, {"the previous export"});
        // The listing already holds the old export and includes hidden files. Replacing the file
        // must leave the same names, and an unfinished file beside it would show up as one more.
        const QStringList before = QDir(app.path()).entryList(QDir::Files | QDir::Hidden);
        // The page reads the track rows just for this field, so it has to be ticked for the
        // failure below to reach the page. The TAB file contains the tracks in any case.
        window().Check3(9).SetValue(vbChecked);
        window().Check2(3).SetValue(vbUnchecked);
        // The titles can still be read without this table, so the export gets past the save dialog
        // and breaks down when it comes to the tracks.
        gDatabase->Execute("ALTER TABLE Tracks RENAME TO TracksAway");  // the track pass fails
        answerSaves({c.name});
        boxes.answer(vbYes).answer(vbOK);  // replace the file?; the failure
        run(c.destination, "key1", 0);
        ASSERT_EQ(boxes.count(), base + 2) << c.name;
        EXPECT_EQ(boxes.last().prompt, "Could not export to file " + path + "!");
        EXPECT_EQ(fileLines(path), QStringList({"the previous export"})) << c.name;
        EXPECT_EQ(QDir(app.path()).entryList(QDir::Files | QDir::Hidden), before) << c.name;

        // With the table back, the same export to the same name must now succeed and replace the
        // old content.
        gDatabase->Execute("ALTER TABLE TracksAway RENAME TO Tracks");
        window().Check2(3).SetValue(vbUnchecked);
        answerSaves({c.name});
        boxes.answer(vbYes).answer(vbOK);
        run(c.destination, "key1", 0);
        ASSERT_EQ(boxes.count(), base + 4) << c.name;
        EXPECT_EQ(boxes.last().title, c.resultTitle);
        EXPECT_NE(fileLines(path), QStringList({"the previous export"})) << c.name;
        EXPECT_EQ(QDir(app.path()).entryList(QDir::Files | QDir::Hidden), before) << c.name;
        // readable as any file the user makes
        const QString plain = scratch.file("plain");
        WriteTextLines(plain, {});
        // Temporary files are often made readable by their owner alone. The finished export must
        // have the same permissions as a file written in the ordinary way, which is what the plain
        // file shows.
        EXPECT_EQ(QFileInfo(path).permissions(), QFileInfo(plain).permissions()) << c.name;
    }

    // a link to the file stays a link, and the file it names gets the export
    const QString target = scratch.file("real.txt");
    WriteTextLines(target, {"old"});
    ASSERT_TRUE(QFile::link(target, app.file("link.txt")));
    window().Check2(2).SetValue(vbUnchecked);
    answerSaves({"link.txt"});
    // One answer is enough: it allows the replacement, and with the summary off nothing follows.
    boxes.answer(vbYes);
    run(2, "key1key1", 0);
    EXPECT_TRUE(QFileInfo(app.file("link.txt")).isSymLink());
    // The folder holds one title, so a single line means that the old content is gone and nothing
    // was appended.
    EXPECT_EQ(fileLines(target).size(), 1);
    EXPECT_TRUE(fileLines(target)[0].contains("A Night at the Opera"));
}

// Catalogue texts come from files made by others: every value shows on the
// page as the text it is, and the page's own markup is all the markup it has.
TEST_F(ExportWritersTest, HtmlPageShowsMarkupInValuesAsText)
{
    // Each kind of text on the page gets markup or quotes of its own: the platform heading,
    // vendor, type, specific, title, label, memo, track name and, further down, the listing.
    gDatabase->Execute("UPDATE platform SET nmplatform = 'Audio <i>' WHERE idplatform = 1");
    gDatabase->Execute("UPDATE vendor SET nmvendor = 'AC/DC & <Friends>' WHERE idvendor = 1");
    gDatabase->Execute("UPDATE type SET nmtype = '<b>Rock</b>' WHERE idtype = 1");
    gDatabase->Execute("UPDATE specific SET nmspecific = '\"quoted\"' WHERE idspecific = 1");
    gDatabase->Execute("UPDATE title SET nmcd = '<script>alert(1)</script>', label = 'it''s', "
                       "memo = '<img src=x onerror=alert(2)>' WHERE idcd = 1");
    gDatabase->Execute("UPDATE Tracks SET TrackName = '</td><td>' WHERE idcd = 1 AND TrackID = 0");
    // This title was given no fixed number, so it is found by its name.
    dao::RecordsetPtr backups = gDatabase->OpenRecordset("select * from title where nmcd = 'Backups'");
    backups->Edit();
    backups->Fields("listing") = Variant("<u>a</u>\r\nb & c");
    backups->Update();
    for (int i = 0; i < 10; ++i)
        window().Check3(i).SetValue(vbChecked);
    window().Check2(2).SetValue(vbUnchecked);
    answerSaves({"marked"});
    run(0, "root", 2);

    const QStringList lines = fileLines(app.file("marked.html"));
    struct Case {
        const char* line;
    };
    // Each special character is escaped once: escaping twice would show "&amp;lt;" in place of
    // "&lt;". In the listing the line end becomes the page's own break, while the u tags that came
    // with the text are escaped.
    const Case expected[] = {
        {"&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"AC/DC &amp; &lt;Friends&gt;"},
        {"<td align=\"left\" valign=\"top\"><small>&lt;b&gt;Rock&lt;/b&gt;</small></td>"},
        {"<td align=\"left\" valign=\"top\"><small>&quot;quoted&quot;</small></td>"},
        {"<td align=\"left\" valign=\"top\"><small>it&#39;s</small></td>"},
        {"<td align=\"left\" valign=\"top\"><small>&lt;img src=x onerror=alert(2)&gt;</small></td>"},
        {"&lt;/td&gt;&lt;td&gt;<BR>"},
        {"<td align=\"left\" valign=\"top\"><small>&lt;u&gt;a&lt;/u&gt;<BR>b &amp; c</small></td>"},
    };
    for (const Case& c : expected)
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << c.line;
    EXPECT_TRUE(lines.join("").contains("<div class=\"para3\"><p>Audio &lt;i&gt;</p>"));
    // no tag on the page but the template's own
    QSet<QString> tags;
    // Finds the name behind every opening bracket, with or without a slash and blanks in between.
    // Escaped brackets do not match, so a value adds a name here only if its markup got through.
    const QRegularExpression tag("<\\s*/?\\s*([A-Za-z]+)");
    for (auto m = tag.globalMatch(lines.join("\n")); m.hasNext();)
        tags << m.next().captured(1).toLower();
    const QSet<QString> page = {"html", "head", "meta", "style", "title", "body", "font", "div", "p", "hr", "table",
                                "tr", "td", "small", "br", "blockquote", "big", "ul"};
    // The difference must be empty. Names such as script, img, b, i and u are not in the page's
    // set and would remain; a template tag that happens not to occur does no harm.
    EXPECT_EQ(tags - page, QSet<QString>());
}

// ---------------------------------------------------------------------------
// Clipboard report

TEST_F(ExportWritersTest, ClipboardReportOfOneTitleWithTheDefaultFields)
{
    boxes.answer(vbOK);
    // No field is set here, so the report follows the window's own choices: title, vendor, type,
    // specific and number of discs.
    run(1, "key1key1", 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, "1 title has been exported to the clipboard.");
    EXPECT_EQ(boxes.last().title, "Export to Clipboard Results");

    QStringList lines = Clipboard::GetText().split("\r\n");
    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith("Printdate and time: "));
    // The line with date and time changes from run to run, so its start is checked and it is then
    // taken out before the rest is compared.
    lines.removeAt(1);
    EXPECT_EQ(lines, QStringList({"Output from Corvale's CD-organiser Engine (http://www.varneksoftware.com)", "", "",
                                  "+==============================+", " Number      1 of 1",
                                  "+==============================+", " Title       A Night at the Opera",
                                  " By          Queen", " Type        Rock", " Specific    Classic Rock",
                                  " Nr cd's     1", "", ""}));
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // the report needs no file: it is made whether or not a temporary folder can be used
    qputenv("TMPDIR", scratch.file("missing").toUtf8());
    window().Check2(2).SetValue(vbUnchecked);
    run(1, "key1key3", 0);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(Clipboard::GetText().contains(" Title       Rock 'n' Roll Forever\r\n"));
}

TEST_F(ExportWritersTest, ClipboardReportTracksAndEmptyMemos)
{
    struct Case {
        const char* folder;
        QStringList block;  // from the memo line to the block's end
    };
    // A track count of 0 leaves the whole track part out. A count of 12 without rows still gives
    // the heading, followed by no names.
    const Case cases[] = {
        {"key1key1",
         {" Memo        vinyl rip", "", " 3 tracks", "", " Death on Two Legs", " Lazing on a Sunday Afternoon",
          " Bohemian Rhapsody", "", "", ""}},
        // No Tracks: the marker memo, NumTracks 0; Silent: Null memo, 12 tracks without rows
        {"key1key6", {" Memo        ", "", "+==============================+", " Number      2 of 2",
                      "+==============================+", " Memo        ", "", " 12 tracks", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        onlyFields({7, 9});
        window().Check2(2).SetValue(vbUnchecked);
        run(1, c.folder, 0);
        // The first seven lines are the heading, the date, two blank lines and the three lines
        // around the number. Index 7 is therefore the first field of the first title, here the
        // memo.
        const QStringList lines = Clipboard::GetText().split("\r\n");
        EXPECT_EQ(lines.mid(7), c.block) << c.folder;
    }
    EXPECT_EQ(QDir(scratch.path()).entryList({"*.tmp"}, QDir::Files), QStringList());
}

// ---------------------------------------------------------------------------
// TAB-delimited file

TEST_F(ExportWritersTest, TabFileCarriesEveryColumnInTheLineFormat)
{
    // Given without an extension; the file must become "all.txt".
    answerSaves({"all"});
    boxes.answer(vbOK);
    run(2, "root", 2);
    const QString path = app.file("all.txt");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, "7 titles have been exported to file '" + path + "'.");
    EXPECT_EQ(boxes.last().title, "Export to TAB-delimited File Results");
    EXPECT_EQ(dialogTitles, QStringList({"Export cd-titles to a TAB-delimited file"}));

    const QStringList lines = fileLines(path);
    // One line for each title, although several values hold line breaks of their own.
    ASSERT_EQ(lines.size(), 7);
    QMap<QString, QStringList> byTitle;
    for (const QString& line : lines) {
        const QStringList cols = tabline::SplitLine(line);
        ASSERT_EQ(cols.size(), tabline::kColumnCount) << line.toStdString();
        // Keyed by title, so the checks below do not depend on the order of the lines.
        byTitle[cols[tabline::ColTitle]] = cols;
    }
    // The medium's name comes from the sample collection. Here it need only be there, and it is
    // then used in the full comparison below.
    const QString media = byTitle["A Night at the Opera"][tabline::ColMediatype];
    EXPECT_FALSE(media.isEmpty());
    // The empty ninth column is the listing, which an audio title does not have. The title id,
    // track count, memo and track names follow, and the number of discs closes the line.
    EXPECT_EQ(byTitle["A Night at the Opera"],
              QStringList({"Audio", "Rock", "Classic Rock", "Queen", "A Night at the Opera", media, "OPERA", "90", "",
                           "1001", "3", "vinyl rip",
                           "Death on Two Legs<NEWLINE>Lazing on a Sunday Afternoon<NEWLINE>Bohemian Rhapsody", "1"}));
    // a data disc: its listing with the escape, the marker memo empty, no disc id
    EXPECT_EQ(byTitle["Backups"][tabline::ColListing], "a<NEWLINE>b<NEWLINE>c");
    EXPECT_EQ(byTitle["Backups"][tabline::ColMemo], "");
    EXPECT_EQ(byTitle["Backups"][tabline::ColTitleId], "");
    // an audio title loses its listing; tracks without rows give an empty column
    EXPECT_EQ(byTitle["No Tracks"][tabline::ColListing], "");
    EXPECT_EQ(byTitle["Silent <&> Disc"][tabline::ColTrackNames], "");
    EXPECT_EQ(byTitle["Silent <&> Disc"][tabline::ColTitleId], "-2");
    EXPECT_EQ(byTitle["Rock 'n' Roll Forever"][tabline::ColNrCds], "2");
}

TEST_F(ExportWritersTest, TabFileSummaryCountsTheTitlesHandedOverAndCanBeOff)
{
    answerSaves({"one.txt"});
    boxes.answer(vbOK);
    run(2, "key1key1", 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, "1 title has been exported to file '" + app.file("one.txt") + "'.");

    window().Check2(2).SetValue(vbUnchecked);
    answerSaves({"quiet.txt"});
    run(2, "key1", 0);
    EXPECT_EQ(boxes.count(), 1);
    // Five audio titles: the opera, "Rock 'n' Roll Forever", "Silent <&> Disc", "No Tracks" and
    // "Pop Café".
    EXPECT_EQ(fileLines(app.file("quiet.txt")).size(), 5);
}

// A TAB, CR or LF inside a field would split the line or shift its columns:
// each becomes a space; CR LF in a memo or listing keeps its escape.
TEST_F(ExportWritersTest, TabFileKeepsEveryLineWholeWhateverTheFieldsHold)
{
    struct Case {
        const char* column;  // of title idcd 1 ("A Night at the Opera")
        QString value;
        int at;
        QString written;
    };
    // In a title, CR LF becomes two spaces, one for each character. In a memo the pair must be
    // turned into its escape before single characters are replaced, or no pair would be left to
    // find. A track name gets two spaces as well: the escape separates the tracks there, and one
    // inside a name would look like a further track.
    const Case cases[] = {
        {"nmcd", "Tab\there", tabline::ColTitle, "Tab here"},
        {"nmcd", "CR\rLF\nboth\r\n", tabline::ColTitle, "CR LF both  "},
        {"label", "\t\t", tabline::ColLabel, "  "},
        {"memo", "one\r\ntwo\tthree\nfour\rfive", tabline::ColMemo, "one<NEWLINE>two three four five"},
        {"TrackName", "split\nname\r\nhere\t!", tabline::ColTrackNames,
         "split name  here !<NEWLINE>Lazing on a Sunday Afternoon<NEWLINE>Bohemian Rhapsody"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const bool track = QString(c.column) == "TrackName";
        // Changes from earlier cases stay in the catalogue. That does not matter, since each case
        // looks at its own column and at the last one.
        dao::RecordsetPtr rs = gDatabase->OpenRecordset(
            track ? "select * from Tracks where idcd = 1 and TrackID = 0" : "select * from title where idcd = 1");
        rs->Edit();
        rs->Fields(c.column) = Variant(c.value);
        rs->Update();
        const QString name = QString("plain%1.txt").arg(++n);
        window().Check2(2).SetValue(vbUnchecked);
        answerSaves({name});
        run(2, "key1key1", 0);
        const QStringList lines = fileLines(app.file(name));
        ASSERT_EQ(lines.size(), 1) << c.column;
        const QStringList cols = tabline::SplitLine(lines[0]);
        ASSERT_EQ(cols.size(), tabline::kColumnCount) << c.column;
        EXPECT_EQ(cols[c.at], c.written) << c.column;
        // The number of discs is the last column, so it would no longer be "1" in this place if a
        // TAB inside a field had shifted the line.
        EXPECT_EQ(cols[tabline::ColNrCds], "1") << c.column;
    }
    EXPECT_EQ(boxes.count(), 0);
}

// The whole file, byte for byte: the code page with '?' for what it lacks,
// CR LF line ends, empty columns for Null numbers and texts, the escapes and
// the spaces, ASCII and accented values alike, track names in TrackID order.
TEST_F(ExportWritersTest, TabFileIsWrittenByteForByte)
{
    // The value goes in as a parameter, so line breaks and accents need no quoting in the
    // statement; a null pointer stores Null.
    auto set = [](const char* sql, const char* value) {
        gDatabase->Execute(sql, dao::Params{value ? Variant(QString::fromUtf8(value)) : Variant::Null()});
    };
    set("UPDATE title SET memo = ? WHERE idcd = 8", "na\xc3\xafve\r\nline\tend\r\n");
    set("UPDATE title SET label = ? WHERE idcd = 8", "\xce\xa9-7\t\xc3\xa9");
    set("UPDATE title SET rating = ? WHERE idcd = 8", nullptr);
    set("UPDATE title SET nrcds = ? WHERE idcd = 6", nullptr);
    set("UPDATE title SET listing = ? WHERE idcd = 2", "dir\r\nsetup.exe\nread\rme\r\r\n");
    set("UPDATE vendor SET nmvendor = ? WHERE idvendor = 3", "Bj\xc3\xb6rk");
    gDatabase->Execute("UPDATE title SET NumTracks = 3 WHERE idcd = 8");
    // The rows are added as 2, 0 and 1, so the order of adding differs from the order wanted. The
    // middle one has a Null name and must still keep its place as an empty entry between two
    // escapes.
    addTrack(8, 2, QString::fromUtf8("Caf\xc3\xa9\tnoir\r\n"));
    addTrack(8, 0, "First");
    gDatabase->Execute("INSERT INTO Tracks (idcd, TrackID, TrackName) VALUES (8, 1, NULL)");
    window().Check2(2).SetValue(vbUnchecked);
    answerSaves({"bytes.txt"});
    boxes.answer(vbOK);
    run(2, "root", 2);
    // the omega of one label could not be written
    ASSERT_EQ(boxes.count(), 1);
    // The summary is switched off, yet this warning appears: replaced characters are reported in
    // any case. Just one title counts, since the other accents exist in Windows-1252.
    EXPECT_EQ(boxes.last().icon, vbExclamation);
    EXPECT_TRUE(boxes.last().prompt.startsWith("1 title(s) held")) << boxes.last().prompt.toStdString();

    // The listing of "Disk Tools" shows the rules together. In "read", CR, "me", CR, CR LF, the
    // first two returns become spaces and the final pair becomes the escape, giving "read me
    // <NEWLINE>". The lines go by platform name and then by title. For "No Tracks" the line ends
    // in three empty columns: the marker memo, the track names and the Null number of discs.
    const QByteArray expected =
        "Audio\tRock\tClassic Rock\tQueen\tA Night at the Opera\tCD-ROM\tOPERA\t90\t\t1001\t3\tvinyl rip\t"
        "Death on Two Legs<NEWLINE>Lazing on a Sunday Afternoon<NEWLINE>Bohemian Rhapsody\t1\r\n"
        "Audio\tOdd\tStrange\tQueen\tNo Tracks\tCD-ROM\t\t75\t\t255\t0\t\t\t\r\n"
        "Audio\tPop\tBritpop\tBj\xf6rk\tPop Caf\xe9\tCD-ROM\t?-7 \xe9\t\t\t\t3\tna\xefve<NEWLINE>line end<NEWLINE>\t"
        "First<NEWLINE><NEWLINE>Caf\xe9 noir  \t1\r\n"
        "Audio\tPop\tBritpop\tBj\xf6rk\tRock 'n' Roll Forever\tDVD-R\tRNR\t20\t\t\t2\ta 50% discount_copy\t"
        "Johnny's Boogie<NEWLINE>Twist Again\t2\r\n"
        "Audio\tOdd\tStrange\tQueen\tSilent <&> Disc\tCD-ROM\t\t70\t\t-2\t12\t\t\t1\r\n"
        "Data Discs\tArchive\tWeekly\tSelf\tBackups\tCD-ROM\t\t40\ta<NEWLINE>b<NEWLINE>c\t\t\t\t\t1\r\n"
        "PC Software\tTools\tBackup\tAcme\tDisk Tools\tCD-ROM\tTOOLS\t50\tdir<NEWLINE>setup.exe read me <NEWLINE>\t"
        "\t\t\t\t2\r\n";
    const QByteArray file = fixture::FileBytes(app.file("bytes.txt"));
    EXPECT_EQ(file, expected) << file.toStdString();

    // a code page that holds even ASCII as other bytes, and the omega
    settings::SetValue("CodePage", "UTF-16LE");
    window().Check2(2).SetValue(vbUnchecked);
    answerSaves({"wide.txt"});
    // No answer is queued: this code page has the omega, so there is nothing to warn about.
    run(2, "root", 2);
    settings::Reset("CodePage");
    // The wanted text is the one above, with the one replaced character put back.
    const QString text = DecodeAnsi(expected, "Windows-1252").replace("?-7", QString::fromUtf8("\xce\xa9-7"));
    EXPECT_EQ(fixture::FileBytes(app.file("wide.txt")), EncodeAnsi(text, "UTF-16LE"));
}

// A large set is written in pieces at once: every line whole and in the
// set's order, accented names, audio titles with their tracks and memos
// with line breaks among them; a row that cannot be written in a late piece
// fails the export as a first one does, leaving no file.
TEST_F(ExportWritersTest, TabFileOfManyTitlesKeepsTheirOrderAndFailsWhole)
{
    constexpr int kBulk = 5000;
    // Numbers are padded to four digits so that sorting by name equals sorting by number: "Bulk
    // 0002" comes before "Bulk 0010". Every tenth name ends in an accented letter.
    auto name = [](int k) {
        return QString("Bulk %1").arg(k, 4, 10, QChar('0')) + (k % 10 == 0 ? QString::fromUtf8(" \xc3\xa9") : QString());
    };
    // True for 25, 75, 125 and so on up to 4975, which makes 100 audio titles among the 5000.
    auto audio = [](int k) { return k % 50 == 25; };
    // One transaction around all the inserts spares a separate commit for each row.
    gDatabase->BeginTrans();
    for (int k = 1; k <= kBulk; ++k) {
        // The sample collection's vendor, platform, type and specific with the same number belong
        // together, so one number fills all four columns: 1 for audio, 2 for PC software.
        const int32_t kind = audio(k) ? 1 : 2;
        gDatabase->Execute("INSERT INTO title (nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, "
                           "iddevicetype, rating, listing, NumTracks, memo) VALUES (?, 1, ?, ?, ?, ?, 1, 1, ?, ?, ?, ?)",
                           dao::Params{Variant(name(k)), Variant(kind), Variant(kind), Variant(kind), Variant(kind),
                                       Variant(int32_t(k % 100)), Variant(QString("L%1").arg(k)),
                                       audio(k) ? Variant(int32_t(2)) : Variant::Null(),
                                       audio(k) ? Variant(QString("a\r\nb")) : Variant::Null()});
        if (audio(k)) {
            // The title just added has the highest number, so the maximum is its idcd.
            const auto idcd = CLng(gDatabase->OpenRecordset("select max(idcd) from title")->Fields(0).Value());
            // The second track is stored first, so the right order in the file can come only from
            // sorting by TrackID.
            addTrack(idcd, 1, QString("Song %1.2").arg(k));
            addTrack(idcd, 0, QString("Song %1.1").arg(k));
        }
    }
    gDatabase->CommitTrans();
    window().Check2(2).SetValue(vbUnchecked);
    answerSaves({"many.txt"});
    run(2, "root", 2);
    EXPECT_EQ(boxes.count(), 0);

    const QStringList lines = fileLines(app.file("many.txt"));
    // The seven titles from SetUp are in the set too. They are filtered out below, before the
    // order of the others is compared.
    ASSERT_EQ(lines.size(), 7 + kBulk);
    QStringList bulk;
    for (const QString& line : lines)
        if (line.contains("\tBulk "))
            bulk << line;
    // the audio platform's titles come first, each platform's by name
    QStringList wanted;
    // The first pass collects the audio titles and the second the PC software, as "Audio" sorts
    // before "PC Software". The audio titles were given a listing as well, and the wanted line
    // leaves that column empty.
    for (bool first : {true, false})
        for (int k = 1; k <= kBulk; ++k) {
            if (audio(k) != first)
                continue;
            const QString n = QString::number(k);
            wanted << (audio(k) ? "Audio\tRock\tClassic Rock\tQueen\t" + name(k) + "\tCD-ROM\t\t" +
                                      QString::number(k % 100) + "\t\t\t2\ta<NEWLINE>b\tSong " + n +
                                      ".1<NEWLINE>Song " + n + ".2\t1"
                                : "PC Software\tTools\tBackup\tAcme\t" + name(k) + "\tCD-ROM\t\t" +
                                      QString::number(k % 100) + "\tL" + n + "\t\t\t\t\t1");
        }
    ASSERT_EQ(bulk.size(), wanted.size());
    for (qsizetype i = 0; i < wanted.size(); ++i)
        ASSERT_EQ(bulk[i], wanted[i]) << i;
    // "Disk Tools" sorts after every "Bulk" name in the last platform. Being at the very end, it
    // shows that no piece was lost or put in the wrong place.
    EXPECT_EQ(lines.last().section('\t', 4, 4), "Disk Tools");

    // A text where a number belongs cannot be written. Title 4901 is PC software and stands near
    // the end of the set, so the failure comes long after the first lines have been made.
    gDatabase->Execute("UPDATE title SET rating = 'high' WHERE nmcd = 'Bulk 4901'");
    boxes.answer(vbOK);
    answerSaves({"failed.txt"});
    run(2, "root", 2);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, "Could not export to file " + app.file("failed.txt") + "!");
    EXPECT_FALSE(QFileInfo::exists(app.file("failed.txt")));
    // An unfinished file must not stay behind under its temporary name either, hidden or not.
    EXPECT_EQ(QDir(app.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
}

// ---------------------------------------------------------------------------
// cdplayer.ini

TEST_F(ExportWritersTest, CdPlayerIniGetsNewDiscsAndLeavesKnownOnesAlone)
{
    const QString ini = GetWindowsDir() + "/cdplayer.ini";
    // Sections are named after the title id in hexadecimal: 3E9 is 1001, the opera, so that disc
    // is already known to the player.
    WriteTextLines(ini, {"[CDDB]", "x=1", "[3E9]", "numtracks=1", "title=kept"});
    // Gives "No Tracks" a track row although its NumTracks stays 0, so the two sources of track
    // data disagree on purpose.
    addTrack(6, 0, "two\r\nlines");
    boxes.answer(vbOK);
    run(3, "root", 2);

    ASSERT_EQ(boxes.count(), 1);
    // Three audio titles have a title id: 1001, -2 and 255. The first is the one skipped.
    EXPECT_EQ(boxes.last().prompt, "Tried to export 3 title(s) to Windows Default CD-player\r\n"
                                   "Of those 1 were skipped because of duplicates.");
    EXPECT_EQ(boxes.last().title, App::Title());
    EXPECT_EQ(ReadIniString(ini, "3E9", "title"), "kept");
    // A known disc is not even completed: its missing artist stays missing.
    EXPECT_EQ(ReadIniString(ini, "3E9", "artist", "none"), "none");

    struct Key {
        const char* section;
        const char* key;
        const char* value;
    };
    // -2 is written as an unsigned 32-bit number, hence FFFFFFFE. The order and play counts follow
    // NumTracks, so 12 gives 0 to 11 even without track rows, while 0 gives an empty order. The
    // track keys follow the rows: section FF has a key "0", with its CR LF turned into two spaces.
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
    // 77 is 4D in hexadecimal, the section that is read below.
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
    // The catalogue's numbers 1, 2 and 5 become the keys 0, 1 and 2. A key "5" would mean that
    // TrackID had been used as it stands.
    const Key keys[] = {{"0", "first"}, {"1", "second"}, {"2", "third"}, {"3", "missing"}, {"5", "missing"},
                        {"numtracks", "3"}, {"order", "0 1 2"}};
    for (const Key& k : keys)
        EXPECT_EQ(ReadIniString(ini, "4D", k.key, "missing"), k.value) << k.key;

    // a file that cannot be written: the discs are tried, and the user told
    gDatabase->Execute("UPDATE title SET TitleID = 78 WHERE idcd = 3");
    SetAttr(ini, vbReadOnly);
    // Two answers: one for the summary and one for the discs that could not be written.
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
    // The ids become 177 and 178, B1 and B2 in hexadecimal. Neither is in the file yet, so no disc
    // is skipped as a duplicate and both have to be written.
    gDatabase->Execute("UPDATE title SET TitleID = TitleID + 100 WHERE idcd IN (3, 8)");
    gDatabase->Execute("ALTER TABLE Tracks RENAME TO TracksAway");
    boxes.answer(vbOK).answer(vbOK);
    run(3, "key1key3", 0);
    ASSERT_EQ(boxes.count(), 4);
    EXPECT_EQ(boxes.last().prompt, "2 title(s) could not be written completely to Windows Default CD-player.");
    // The track count comes from the title itself and is written even though the names could not
    // be read.
    EXPECT_EQ(ReadIniString(ini, "B1", "numtracks", "missing"), "3");
    EXPECT_EQ(ReadIniString(ini, "B1", "0", "missing"), "missing");
}

// ---------------------------------------------------------------------------
// Deluxe CD Player database

class DeluxeExportTest : public ExportWritersTest {
protected:
    void SetUp() override
    {
        // The base class comes first: the path of the player's database depends on the started
        // program's folder.
        ExportWritersTest::SetUp();
        dao::DatabasePtr db = dao::DBEngine().CreateDatabase(playerPath());
        db->Execute("CREATE TABLE Titles (TitleID INTEGER, Artist TEXT(255), Title TEXT(255), NumTracks INTEGER)");
        db->Execute("CREATE TABLE Tracks (TitleID INTEGER, TrackID INTEGER, TrackName TEXT(255))");
        // Disc 1001 is already known, under another name. For 255 there is a track but no disc, so
        // "No Tracks" counts as new and still meets an existing track.
        db->Execute("INSERT INTO Titles VALUES (1001, 'Someone', 'Known', 9)");
        db->Execute("INSERT INTO Tracks VALUES (255, 1, 'Kept')");
        db->Close();
        const QString key = "HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\DeluxeCD";
        CreateRegKey(key);
        SetRegValue(key, "DefaultDir", app.path());
        SetRegValue(key, "DBQ", "deluxe.mdb");
        // The first of these tracks is new to the player; the second has the same number as the
        // one already there.
        addTrack(6, 0, "New zero");
        addTrack(6, 1, "New one");
        // This opens the window, which looks for the database at that moment, so the file and the
        // registry entries must exist by now. All tests of this class start with the window open.
        ASSERT_TRUE(window().Check1(4).Enabled());
    }
    QString playerPath() const { return app.file("deluxe.mdb"); }
    QStringList playerRows(const QString& sql)
    {
        QStringList rows;
        // Opened afresh for each query and closed again, so the rows come from the file as the
        // export left it.
        dao::DatabasePtr db = dao::DBEngine().OpenDatabase(playerPath());
        dao::RecordsetPtr rs = db->OpenRecordset(sql);
        while (!rs->Eof()) {
            QStringList cols;
            for (int i = 0; i < rs->FieldCount(); ++i)
                cols << rs->Fields(i).Value().toString();
            rows << cols.join('|');
            rs->MoveNext();
        }
        db->Close();
        return rows;
    }
};

TEST_F(DeluxeExportTest, NewDiscsAreAddedKnownOnesSkippedAndExistingTracksKept)
{
    boxes.answer(vbOK).answer(vbOK);
    run(4, "key1", 0);
    ASSERT_EQ(boxes.count(), 2);
    // The message about existing tracks comes before the summary, and it does not stop the export.
    EXPECT_EQ(boxes.boxes()[0].title, "Some tracks allready existed in the Deluxe Database");
    EXPECT_EQ(boxes.last().prompt, "Tried to export 3 title(s) to the Deluxe Database.Of those 1 went wrong because "
                                   "of duplicates.");
    EXPECT_EQ(boxes.last().title, "Export to Deluxe CD-Player Results");

    // The known disc keeps its artist, title and track count. The export adds rows and does not
    // bring old ones up to date.
    EXPECT_EQ(playerRows("select * from Titles order by TitleID"),
              QStringList({"-2|Queen|Silent <&> Disc|12", "255|Queen|No Tracks|0", "1001|Someone|Known|9"}));
    EXPECT_EQ(playerRows("select * from Tracks order by TitleID, TrackID"),
              QStringList({"255|0|New zero", "255|1|Kept"}));
}

TEST_F(DeluxeExportTest, ADiscThePlayerRefusesLeavesNothingAndTheOthersStillGoIn)
{
    // the player's database insists on track names; "No Tracks" gets one without
    {
        dao::DatabasePtr db = dao::DBEngine().OpenDatabase(playerPath());
        db->Execute("DROP TABLE Tracks");
        // Dropping the table also removes the track kept for disc 255, so this time the one
        // obstacle for that disc is the missing name.
        db->Execute("CREATE TABLE Tracks (TitleID INTEGER, TrackID INTEGER, TrackName TEXT(255) NOT NULL)");
        db->Close();
    }
    gDatabase->Execute("UPDATE Tracks SET TrackName = NULL WHERE idcd = 6 AND TrackID = 1");
    // an audio title whose vendor belongs to another platform goes in under its own vendor
    gDatabase->Execute("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, "
                       "iddevicetype, rating, TitleID, NumTracks) VALUES (10, 'AAA Stray', 1, 2, 1, 1, 1, 1, 1, 1, 5, 0)");
    boxes.answer(vbOK).answer(vbOK);
    run(4, "root", 2);
    ASSERT_EQ(boxes.count(), 2);
    // Four were tried: 1001, -2, 255 and the stray title's 5. One of them was known and another
    // was refused, which has a message of its own below.
    EXPECT_EQ(boxes.boxes()[0].prompt, "Tried to export 4 title(s) to the Deluxe Database.Of those 1 went wrong "
                                       "because of duplicates.");
    EXPECT_EQ(boxes.last().prompt, "1 title(s) could not be written to the Deluxe Database.");
    EXPECT_EQ(boxes.last().icon, vbExclamation);
    // Disc 255 is missing altogether. Its title row and its first track could be stored, but they
    // must go again when the second track is refused, which is why no tracks remain either.
    EXPECT_EQ(playerRows("select * from Titles order by TitleID"),
              QStringList({"-2|Queen|Silent <&> Disc|12", "5|Acme|AAA Stray|0", "1001|Someone|Known|9"}));
    EXPECT_EQ(playerRows("select * from Tracks order by TitleID, TrackID"), QStringList());
}

// A player's database whose disc table keys on TitleID takes new discs too.
TEST_F(DeluxeExportTest, DiscTableKeyedOnTitleIdTakesNewDiscs)
{
    {
        dao::DatabasePtr db = dao::DBEngine().OpenDatabase(playerPath());
        db->Execute("DROP TABLE Titles");
        // As a key, TitleID must still take the catalogue's own numbers, the negative one
        // included. The known disc went with the old table, so there are no duplicates and the
        // opera goes in as well.
        db->Execute("CREATE TABLE Titles (TitleID INTEGER PRIMARY KEY, Artist TEXT(255), Title TEXT(255), "
                    "NumTracks INTEGER)");
        db->Close();
    }
    boxes.answer(vbOK).answer(vbOK);
    run(4, "key1", 0);
    ASSERT_EQ(boxes.count(), 2);
    // The tracks table was not replaced, so the track kept for disc 255 is still met.
    EXPECT_EQ(boxes.boxes()[0].title, "Some tracks allready existed in the Deluxe Database");
    EXPECT_EQ(boxes.last().prompt, "Tried to export 3 title(s) to the Deluxe Database.Of those 0 went wrong because "
                                   "of duplicates.");
    EXPECT_EQ(playerRows("select * from Titles order by TitleID"),
              QStringList({"-2|Queen|Silent <&> Disc|12", "255|Queen|No Tracks|0", "1001|Queen|A Night at the Opera|3"}));
}

TEST_F(DeluxeExportTest, ErrorsStopTheStepWithTheirOwnMessages)
{
    // the catalogue's tracks cannot be read
    gDatabase->Execute("ALTER TABLE Tracks RENAME TO TracksAway");
    boxes.answer(vbOK);
    run(4, "root", 2);
    // One box and no summary after it: the error ends this destination.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, "An error occured during the process.");
    EXPECT_EQ(boxes.last().title, "Unable to continue");
    gDatabase->Execute("ALTER TABLE TracksAway RENAME TO Tracks");

    // the player's database went missing after the window opened
    window();
    Kill(playerPath());
    boxes.answer(vbOK);
    run(4, "key1", 0);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().prompt, "There was a problem loading de database of the Deluxe CD-Player.\r\r"
                                   "New titles cannot be added, please verify that the Deluxe-database is not "
                                   "missing or corrupted.");
    // The attempt to open the missing database must not leave a new, empty one in its place.
    EXPECT_FALSE(FileExists(playerPath()));
}

} // namespace
