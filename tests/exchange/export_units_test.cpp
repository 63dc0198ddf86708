// The export units on their own: a catalogue, its joined titles and a sink,
// no window and no box.

#include "script_discs.h"

#include "exchange/export_clipboard.h"
#include "exchange/export_deluxe.h"
#include "exchange/export_html.h"
#include "exchange/export_tab_file.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "support/catalog_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

using scriptdiscs::Disc;

// Inner joins throughout: a title whose vendor, type or other lookup row is missing drops out of
// the set. The order is platform name first, then title.
const QString kAllTitles = QStringLiteral(
    "Select * from title,vendor,platform,type,specific,mediatype where title.idvendor = vendor.idvendor and "
    "title.idplatform = platform.idplatform and title.idtype = type.idtype and title.idspecific = "
    "specific.idspecific and title.idmediatype = mediatype.idmediatype order by platform.nmplatform, title.nmcd");

class ExportUnitsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The old value is kept so that TearDown can put it back. The variable is changed before
        // the catalogue is made, so settings are looked up inside this test's own folder from the
        // start.
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.file("config")));
        fixture::MakeCatalog(folder.file("data.cdb"));
        db = fixture::OpenCatalog(folder.file("data.cdb"));
        fixture::AddSampleTitles(*db);
        // a question mark of its own is no replaced character
        db->Execute("UPDATE title SET nmcd = 'Who? Why?' WHERE idcd = 2");
        scriptdiscs::AddDiscs(*db, discs);
    }
    void TearDown() override
    {
        // The recordset belongs to the database, so it is released before the database is closed.
        rs.reset();
        db->Close();
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }

    // Every title, on its first row, as the export window hands them over.
    ExportTitles titles()
    {
        // The recordset is kept in the fixture because ExportTitles is handed a reference to it. A
        // further call replaces it, so a test asks for a new set for each export and no longer
        // uses the one before.
        rs = db->OpenRecordset(kAllTitles, dao::dbOpenDynaset);
        // A DAO dynaset counts the rows it has visited, so RecordCount gives the whole number only
        // after MoveLast. MoveFirst then puts the set back on the row the writers start from.
        rs->MoveLast();
        const int32_t count = rs->RecordCount();
        rs->MoveFirst();
        return ExportTitles(*db, *rs, count);
    }

    QStringList folderEntries() const
    {
        // Hidden files are listed too, so a half-written file with a leading dot would also be
        // noticed.
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    TempFolder folder;
    QByteArray oldConfig;
    dao::DatabasePtr db;
    dao::RecordsetPtr rs;
    const QList<Disc> discs = scriptdiscs::Discs();
};

ExportFields allFields()
{
    ExportFields f{};
    f.fill(true);
    return f;
}

TEST_F(ExportUnitsTest, TabFileCountsTheTitlesWrittenWithQuestionMarks)
{
    ExportTitles set = titles();
    const ExportFileResult result = ExportTabFile(set, folder.file("titles.txt"));
    ASSERT_TRUE(result.Written()) << result.error;
    // The count is of titles, not of characters: a disc with ten characters outside the code page
    // adds one. The sample title with question marks of its own adds nothing.
    EXPECT_EQ(result.replacedTitles, scriptdiscs::OutsideCodePage(discs));

    const QByteArray file = fixture::FileBytes(folder.file("titles.txt"));
    // One line end for each title: the two sample titles and the discs. A line break let through
    // from a value would make the count too high.
    EXPECT_EQ(file.count("\r\n"), 2 + discs.size());
    for (const Disc& d : discs) {
        SCOPED_TRACE(d.script);
        // the code page's bytes, "?" for what it lacks
        const QByteArray line = "\t" + EncodeAnsi(d.artist, "Windows-1252") + "\t" + EncodeAnsi(d.title, "Windows-1252") + "\t";
        EXPECT_TRUE(file.contains(line)) << line.toStdString();
        // Decoding the bytes gives the original back exactly when nothing was replaced, which
        // checks the disc's own inCodePage flag as well.
        EXPECT_EQ(DecodeAnsi(line, "Windows-1252") == "\t" + d.artist + "\t" + d.title + "\t", d.inCodePage);
    }
    EXPECT_TRUE(file.contains("\tWho? Why?\t"));
}

TEST_F(ExportUnitsTest, TabAndHtmlFilesThatCannotBeWrittenGiveTheErrorAndLeaveNothing)
{
    QDir().mkpath(folder.file("folder"));
    struct Case {
        const char* name;
        QString path;
        int error;
    };
    const Case cases[] = {
        {"missing folder", folder.file("missing/titles.txt"), rterr::PathNotFound},
        {"a folder", folder.file("folder"), rterr::PathFileAccessError},
    };
    // Taken after the folder is made, so the comparison shows what the exports alone leave behind.
    const QStringList before = folderEntries();
    for (const Case& c : cases) {
        // Both writers must report the same error number for the same bad path.
        for (bool html : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (html ? " html" : " tab"));
            ExportTitles set = titles();
            const ExportFileResult result =
                html ? ExportHtmlPage(set, c.path, allFields()) : ExportTabFile(set, c.path);
            EXPECT_EQ(result.error, c.error);
            EXPECT_EQ(result.replacedTitles, 0);
            EXPECT_EQ(folderEntries(), before);
        }
    }
}

TEST_F(ExportUnitsTest, HtmlPageDeclaresItsCodePageAndCarriesEveryOtherCharacterAsAReference)
{
    ExportTitles set = titles();
    const ExportFileResult result = ExportHtmlPage(set, folder.file("page.html"), allFields());
    ASSERT_TRUE(result.Written()) << result.error;
    // Nothing counts as replaced here, since a character outside the code page is written as a
    // numeric reference and not as a question mark.
    EXPECT_EQ(result.replacedTitles, 0);

    const QByteArray bytes = fixture::FileBytes(folder.file("page.html"));
    // where a browser looks for it: in the head, within the first 1024 bytes
    const qsizetype meta = bytes.indexOf("<meta charset=\"Windows-1252\">");
    ASSERT_GE(meta, 0);
    // The tag is 29 bytes long. Starting at 993 at the latest, it ends by byte 1022 and so lies
    // wholly within the first 1024.
    EXPECT_LT(meta, 1024 - 30);
    EXPECT_LT(meta, bytes.indexOf("</head>"));
    EXPECT_TRUE(bytes.contains("Who? Why?"));

    const QString text = scriptdiscs::PageText(DecodeAnsi(bytes, "Windows-1252"));
    for (const Disc& d : discs) {
        SCOPED_TRACE(d.script);
        for (const QString& value : QStringList{d.artist, d.title} + d.tracks)
            EXPECT_TRUE(text.contains(value)) << value.toStdString();
        // what the code page holds is written as its bytes
        if (d.inCodePage) {
            EXPECT_TRUE(bytes.contains(EncodeAnsi(d.title, "Windows-1252")));
        }
    }
    struct Reference {
        const char* written;
    };
    // The note is one reference, 1F3B5, and not the two surrogate halves D83C and DFB5 that a
    // QString holds. The accent after "Cafe" stays a character of its own and is not merged into
    // the letter before it.
    for (const Reference& r : {Reference{"Vi&#x1EC7;t Nam"}, Reference{"Note &#x1F3B5;"},
                               Reference{"&#x5468;&#x6770;&#x4F26;"}, Reference{"Cafe&#x301; Band"}})
        EXPECT_TRUE(bytes.contains(r.written)) << r.written;
}

TEST_F(ExportUnitsTest, ClipboardReportIsUnicodeAndAPlaceThatRefusesIsGivenBack)
{
    ExportTitles set = titles();
    QString placed;
    // The writer builds the text and leaves the placing to the callback, so the test can catch the
    // report without touching the real clipboard.
    const ClipboardReportResult result =
        ExportClipboardReport(set, allFields(), [&](const QString& text) { placed = text; });
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.replacedTitles, 0);
    for (const Disc& d : discs) {
        for (const QString& value : QStringList{d.artist, d.title})
            EXPECT_TRUE(placed.contains(" " + value + "\r\n")) << d.script;
        for (const QString& track : d.tracks)
            EXPECT_TRUE(placed.contains("\r\n " + track + "\r\n")) << d.script;
    }

    ExportTitles again = titles();
    // An error raised by the callback must come back in the result with its number and
    // description, and not escape to the caller.
    const ClipboardReportResult refused =
        ExportClipboardReport(again, allFields(), [](const QString&) { Raise(rterr::OutOfMemory); });
    EXPECT_EQ(refused.error, rterr::OutOfMemory);
    EXPECT_FALSE(refused.description.isEmpty());
}

TEST_F(ExportUnitsTest, DeluxeDatabaseGetsEveryCharacterAndCountsKnownDiscs)
{
    const QString path = folder.file("deluxe.mdb");
    {
        // The smallest player's database the export can use: one table of discs and one of tracks,
        // joined by TitleID. It is closed again before the export opens the file itself.
        dao::DatabasePtr player = dao::DBEngine().CreateDatabase(path);
        player->Execute("CREATE TABLE Titles (TitleID INTEGER, Artist TEXT(255), Title TEXT(255), NumTracks INTEGER)");
        player->Execute("CREATE TABLE Tracks (TitleID INTEGER, TrackID INTEGER, TrackName TEXT(255))");
        player->Close();
    }
    ExportTitles set = titles();
    const DeluxeExportResult first = ExportDeluxeDatabase(set, path);
    EXPECT_EQ(first.stop, DeluxeExportResult::Stop::None);
    // Of the two sample titles just the opera is tried; the other one is not sent to the player.
    EXPECT_EQ(first.tried, 1 + discs.size());  // and the sample's opera
    EXPECT_EQ(first.skipped, 0);
    EXPECT_EQ(first.failed, 0);
    EXPECT_FALSE(first.trackExisted);
    EXPECT_EQ(first.replacedTitles, 0);

    dao::DatabasePtr player = dao::DBEngine().OpenDatabase(path);
    for (int n = 0; n < discs.size(); ++n) {
        const Disc& d = discs[n];
        SCOPED_TRACE(d.script);
        // The discs carry the title ids 7000, 7001 and so on in list order, so index n finds its
        // own row again.
        dao::RecordsetPtr disc = player->OpenRecordset("select Artist, Title from Titles where TitleID = ?",
                                                       dao::Params{Variant(int32_t(7000 + n))}, dao::dbOpenSnapshot);
        ASSERT_FALSE(disc->Eof());
        EXPECT_EQ(disc->Fields(0).Value().toString(), d.artist);
        EXPECT_EQ(disc->Fields(1).Value().toString(), d.title);
        QStringList tracks;
        for (dao::RecordsetPtr t = player->OpenRecordset("select TrackName from Tracks where TitleID = ? order by TrackID",
                                                         dao::Params{Variant(int32_t(7000 + n))}, dao::dbOpenSnapshot);
             !t->Eof(); t->MoveNext())
            tracks << t->Fields(0).Value().toString();
        EXPECT_EQ(tracks, d.tracks);
    }
    player->Close();

    ExportTitles again = titles();
    const DeluxeExportResult second = ExportDeluxeDatabase(again, path);
    EXPECT_EQ(second.tried, first.tried);
    // The first run has stored every id, so the second tries the same number and skips them all.
    EXPECT_EQ(second.skipped, first.tried);

    ExportTitles missing = titles();
    const DeluxeExportResult none = ExportDeluxeDatabase(missing, folder.file("none.mdb"));
    // A file that is not there ends the export before the first title, hence nothing tried.
    EXPECT_EQ(none.stop, DeluxeExportResult::Stop::NotOpened);
    EXPECT_EQ(none.tried, 0);
}

} // namespace
