// Titles sent out through an export and read back by the matching import into
// a fresh catalogue come back with every field the format holds.

#include "export_test_fixture.h"
#include "script_discs.h"

#include "core/shared_state.h"
#include "exchange/import_window.h"
#include "platform/runtime/strings.h"
#include "platform/sys/ini.h"

#include <QFile>
#include <QRegularExpression>

namespace {

using exporttest::ExportTest;

const QString kDeluxeKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\DeluxeCD");

// One title with lookups of its own; what the export should bring back is
// the same, except where back gives the one form the format can hold.
struct Disc {
    const char* name;  // of the case
    int32_t platform;  // 1 (tracks) or 3 (listing)
    QString title, vendor, type, specific, label, memo, listing;
    int32_t rating = 0;
    int32_t nrcds = 1;
    QStringList tracks;
    QString titleBack;  // empty: the title itself
};

QStringList numberedTracks(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("Spur %1 \u00e9t\u00e9").arg(i);
    return names;
}

QList<Disc> Discs()
{
    const QChar nul(0);
    return {
        {"tab", 1, "Tab\there", "Tab Band", "Tab Type", "Tab Kind", "L\tB", "m", "", 10, 1,
         {"one\ttwo", "lone\nlf", "lone\rcr"}, "Tab here"},
        {"breaks", 3, "Breaks", "Break Maker", "Break Type", "Break Kind", "", "line 1\r\nline 2\r\n\r\nend",
         "a\r\nb\r\nc", 20, 2, {}, {}},
        {"quotes", 1, "It's \"quoted\"", "O'Brien", "Type \"Q\"", "Kind 'K'", "'", "\"", "", 30, 1, {"Don't", "\"x\""}, {}},
        {"markup", 1, "<b>&amp;</b> & <", "AC/DC & <Friends>", "<i>", "&", "<>", "<script>alert(1)</script>", "", 40, 3,
         {"<br>", "&nbsp;"}, {}},
        {"accents", 3, QString::fromUtf8("Caf\u00e9 D\u00e9j\u00e0 Vu"), QString::fromUtf8("Mot\u00f6rhead"),
         QString::fromUtf8("G\u00e9nero"), QString::fromUtf8("\u00c7a"), QString::fromUtf8("\u00e6\u00f8\u00e5"),
         QString::fromUtf8("na\u00efve"), QString::fromUtf8("\u00fcber\r\n\u00e0 la"), 50, 1, {}, {}},
        {"many", 1, "Long Player", "Many Band", "Many Type", "Many Kind", "", "", "", 60, 12, numberedTracks(255), {}},
        {"empty listing", 3, "Nothing Listed", "Empty Maker", "Empty Type", "Empty Kind", "", "", "", 0, 1, {}, {}},
        {"nul", 1, QStringLiteral("Nul") + nul + QStringLiteral("Name"), QStringLiteral("Nul") + nul + "Band",
         "Nul Type", "Nul Kind", "", "", "", 70, 1, {QStringLiteral("t") + nul}, {}},
    };
}

bool isNulCase(const Disc& d)
{
    return QString::fromLatin1(d.name) == QLatin1String("nul");
}

// Writes the discs with ids from 500 on; each gets disc id 9000 + its place.
void AddDiscs(dao::Database& db, const QList<Disc>& discs)
{
    int32_t id = 500;
    int32_t place = 0;
    for (const Disc& d : discs) {
        const int32_t vendor = id++, type = id++, specific = id++;
        db.Execute("INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (?, ?, ?)",
                   dao::Params{Variant(vendor), Variant(d.vendor), Variant(d.platform)});
        db.Execute("INSERT INTO type (idtype, nmtype, idplatform) VALUES (?, ?, ?)",
                   dao::Params{Variant(type), Variant(d.type), Variant(d.platform)});
        db.Execute("INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (?, ?, ?)",
                   dao::Params{Variant(specific), Variant(d.specific), Variant(type)});
        dao::RecordsetPtr rs = db.OpenRecordset("title");
        rs->AddNew();
        const Variant idcd = rs->Fields("idcd").Value();
        rs->Fields("nmcd") = Variant(d.title);
        rs->Fields("nrcds") = Variant(d.nrcds);
        rs->Fields("idvendor") = Variant(vendor);
        rs->Fields("idplatform") = Variant(d.platform);
        rs->Fields("idtype") = Variant(type);
        rs->Fields("idspecific") = Variant(specific);
        rs->Fields("idmediatype") = Variant(int32_t(1));
        rs->Fields("rating") = Variant(d.rating);
        rs->Fields("label") = Variant(d.label);
        rs->Fields("memo") = d.memo.isEmpty() ? Variant(NoValueMarker) : Variant(d.memo);
        rs->Fields("listing") = d.listing.isEmpty() ? Variant(NoValueMarker) : Variant(d.listing);
        rs->Fields("TitleID") = Variant(int32_t(9000 + place++));
        rs->Fields("NumTracks") = Variant(int32_t(d.tracks.size()));
        rs->Update();
        // stored numbers from 1, as the Deluxe import keeps the player's
        for (int t = 0; t < d.tracks.size(); ++t)
            db.Execute("INSERT INTO Tracks (idcd, TrackID, TrackName) VALUES (?, ?, ?)",
                       dao::Params{idcd, Variant(int32_t(t + 1)), Variant(d.tracks[t])});
    }
}

// The fields of the title with this disc id, as "column=value", the track
// names last; "" when there is none.
QStringList Snapshot(int32_t titleId, const QStringList& columns)
{
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(
        "select * from title, platform, type, specific, vendor, mediatype where title.idplatform = "
        "platform.idplatform and title.idtype = type.idtype and title.idspecific = specific.idspecific and "
        "title.idvendor = vendor.idvendor and title.idmediatype = mediatype.idmediatype and TitleID = ?",
        dao::Params{Variant(titleId)}, dao::dbOpenSnapshot);
    if (rs->Eof())
        return {};
    QStringList out;
    for (const QString& c : columns)
        out << c + QLatin1Char('=') + ExportText(rs->Fields(c).Value());
    dao::RecordsetPtr tracks = gDatabase->OpenRecordset("select TrackName from Tracks where idcd = ? order by TrackID",
                                                        dao::Params{rs->Fields("idcd").Value()}, dao::dbOpenSnapshot);
    while (!tracks->Eof()) {
        out << QStringLiteral("track=") + ExportText(tracks->Fields(0).Value());
        tracks->MoveNext();
    }
    return out;
}

class RoundTripTest : public ExportTest {
protected:
    void SetUp() override
    {
        prepareCatalog = [this](dao::Database& db) { AddDiscs(db, discs); };
        ExportTest::SetUp();
        guardImport = std::make_unique<QObject>();
    }
    void TearDown() override
    {
        guardImport.reset();
        ExportTest::TearDown();
    }

    // The program again, over a new catalogue holding only the sample collection.
    void restartWithFreshCatalogue()
    {
        ProgramUnderTest::TearDown();
        ASSERT_TRUE(QFile::remove(CatalogPath()));
        ProgramUnderTest::SetUp();
        WriteCatalog(harness::AddCollection);
        StartProgram();
    }

    void exportAll(int destination)
    {
        SelectFolder("root");
        onlyDestination(destination);
        window().Option1(2).SetValue(true);
        window().Check2(2).SetValue(vbUnchecked);
        pressOK();
        ASSERT_FALSE(Forms::IsLoaded<frmExport>());
    }

    void importFrom(int source, const QString& tabFile = {})
    {
        frmImport& w = Forms::Get<frmImport>();
        ASSERT_TRUE(w.Check1(source).Enabled());
        for (int i = 0; i < 3; ++i)
            w.Check1(i).SetValue(i == source ? vbChecked : vbUnchecked);
        w.cmbDefType.SetText("Rock");
        w.cmbDefSpecific.SetText("Classic Rock");
        w.Check2(2).SetValue(vbUnchecked);
        if (!tabFile.isEmpty()) {
            AnswerFileDialogWhenShown(guardImport.get(), tabFile);
        }
        w.cmdOK_Click();
        ASSERT_FALSE(Forms::IsLoaded<frmImport>());
    }

    // Before and after, per disc: the snapshot of what the format holds.
    void compare(const QStringList& columns, const std::function<bool(const Disc&)>& included,
                 const QList<QStringList>& before)
    {
        for (int i = 0; i < discs.size(); ++i) {
            const Disc& d = discs[i];
            if (d.platform != AudioPlatformId || !included(d))
                continue;
            EXPECT_EQ(Snapshot(9000 + i, columns), before[i]) << d.name;
        }
    }

    QList<Disc> discs = Discs();
    std::unique_ptr<QObject> guardImport;
};

const QStringList kTabColumns = {"nmplatform", "nmtype",  "nmspecific", "nmvendor", "nmcd", "nmmediatype",
                                 "label",      "rating",  "TitleID",    "NumTracks", "memo", "nrcds"};

// What a TAB round trip should give: the values as stored, but a TAB or a
// lone line break in a field comes back as a space, and an audio title has
// no listing in the file.
QList<QStringList> TabExpected(const QList<Disc>& discs)
{
    QList<QStringList> all;
    for (int i = 0; i < discs.size(); ++i) {
        const Disc& d = discs[i];
        auto plain = [](QString s) {
            s.replace(QLatin1Char('\t'), QLatin1Char(' '));
            s.replace(QLatin1Char('\r'), QLatin1Char(' '));
            s.replace(QLatin1Char('\n'), QLatin1Char(' '));
            return s;
        };
        QStringList out = {"nmplatform=" + QString(d.platform == 1 ? "@audio" : "@data"),
                           "nmtype=" + d.type,
                           "nmspecific=" + d.specific,
                           "nmvendor=" + d.vendor,
                           "nmcd=" + (d.titleBack.isEmpty() ? d.title : d.titleBack),
                           "nmmediatype=",
                           "label=" + plain(d.label),
                           "rating=" + QString::number(d.rating),
                           "TitleID=" + QString::number(9000 + i),
                           "NumTracks=" + QString::number(d.tracks.size()),
                           "memo=" + d.memo,
                           "nrcds=" + QString::number(d.nrcds)};
        if (d.platform != 1)
            out << "listing=" + d.listing;
        for (const QString& t : d.tracks)
            out << "track=" + plain(t);
        all << out;
    }
    return all;
}

class TabRoundTripTest : public RoundTripTest {
protected:
    void run(bool nulOnly)
    {
        QList<QStringList> expected = TabExpected(discs);
        // the media type and platform names as this catalogue holds them
        const QString media = ExportText(gDatabase->OpenRecordset("select nmmediatype from mediatype where "
                                                                   "idmediatype = 1")->Fields(0).Value());
        auto platform = [](int id) {
            return ExportText(gDatabase->OpenRecordset("select nmplatform from platform where idplatform = " +
                                                       QString::number(id))->Fields(0).Value());
        };
        for (QStringList& e : expected) {
            e.replaceInStrings(QRegularExpression("^nmmediatype=$"), "nmmediatype=" + media);
            e.replaceInStrings(QRegularExpression("^nmplatform=@audio$"), "nmplatform=" + platform(1));
            e.replaceInStrings(QRegularExpression("^nmplatform=@data$"), "nmplatform=" + platform(3));
        }
        answerSaves({"round.txt"});
        exportAll(2);
        restartWithFreshCatalogue();
        importFrom(2, app.file("round.txt"));
        for (int i = 0; i < discs.size(); ++i) {
            const Disc& d = discs[i];
            if (nulOnly != isNulCase(d))
                continue;
            QStringList columns = kTabColumns;
            if (d.platform != 1)
                columns << "listing";
            EXPECT_EQ(Snapshot(9000 + i, columns), expected[i]) << d.name;
        }
    }
};

TEST_F(TabRoundTripTest, EveryFieldComesBack)
{
    run(false);
}

// Waits for names holding NUL to reach the catalogue through bound values.
TEST_F(TabRoundTripTest, NamesHoldingNulComeBack)
{
    run(true);
}

// cdplayer.ini holds the artist, the title, the disc id and the track names.
TEST_F(RoundTripTest, CdPlayerIniKeepsArtistTitleAndTracks)
{
    const QString ini = GetWindowsDir() + "/cdplayer.ini";
    WriteTextLines(ini, {"[CDDB]"});
    const QStringList columns = {"nmvendor", "nmcd", "TitleID", "NumTracks"};
    QList<QStringList> before;
    for (int i = 0; i < discs.size(); ++i)
        before << Snapshot(9000 + i, columns);
    for (QStringList& b : before) {  // the file keeps each value on one line
        b.replaceInStrings("\r", " ");
        b.replaceInStrings("\n", " ");
    }
    exportAll(3);
    restartWithFreshCatalogue();
    importFrom(0);
    compare(columns, [](const Disc& d) { return !isNulCase(d); }, before);
}

class DeluxeRoundTripTest : public RoundTripTest {
protected:
    void run(const std::function<bool(const Disc&)>& included)
    {
        dao::DatabasePtr db = dao::DBEngine().CreateDatabase(app.file("deluxe.mdb"));
        db->Execute("CREATE TABLE Titles (TitleID INTEGER, Artist TEXT(255), Title TEXT(255), NumTracks INTEGER)");
        db->Execute("CREATE TABLE Tracks (TitleID INTEGER, TrackID INTEGER, TrackName TEXT(255))");
        db->Close();
        CreateRegKey(kDeluxeKey);
        SetRegValue(kDeluxeKey, "DefaultDir", app.path());
        SetRegValue(kDeluxeKey, "DBQ", "deluxe.mdb");
        const QStringList columns = {"nmvendor", "nmcd", "TitleID", "NumTracks"};
        QList<QStringList> before;
        for (int i = 0; i < discs.size(); ++i)
            before << Snapshot(9000 + i, columns);
        exportAll(4);
        restartWithFreshCatalogue();
        importFrom(1);
        compare(columns, included, before);
    }
};

bool isLongDisc(const Disc& d)
{
    return d.tracks.size() == 255;
}

// The Deluxe CD Player's database holds the same and the stored track numbers.
TEST_F(DeluxeRoundTripTest, ArtistTitleAndTracksComeBack)
{
    run([](const Disc& d) { return !isNulCase(d) && !isLongDisc(d); });
}

// Waits for the Deluxe import to take a disc of 255 tracks.
TEST_F(DeluxeRoundTripTest, DiscOf255TracksComesBack)
{
    run(isLongDisc);
}

// Waits for names holding NUL to reach the catalogue through bound values.
TEST_F(DeluxeRoundTripTest, NamesHoldingNulComeBack)
{
    run(isNulCase);
}

// Discs named in many scripts: the Deluxe CD Player's database brings back
// every character; the TAB file every character of the code page, the rest
// as "?", and the export said how many titles that touched.
class ScriptsRoundTripTest : public RoundTripTest {
protected:
    void SetUp() override
    {
        prepareCatalog = [this](dao::Database& db) { scriptdiscs::AddDiscs(db, scripts); };
        ExportTest::SetUp();
        guardImport = std::make_unique<QObject>();
    }

    // What the title with the disc's id holds after the import: artist,
    // title, tracks.
    QStringList back(int n) { return Snapshot(7000 + n, {"nmvendor", "nmcd"}); }
    static QStringList expected(const scriptdiscs::Disc& d, const std::function<QString(const QString&)>& form)
    {
        QStringList out = {"nmvendor=" + form(d.artist), "nmcd=" + form(d.title)};
        for (const QString& t : d.tracks)
            out << "track=" + form(t);
        return out;
    }

    QList<scriptdiscs::Disc> scripts = scriptdiscs::Discs();
};

TEST_F(ScriptsRoundTripTest, TheDeluxeDatabaseKeepsEveryCharacter)
{
    dao::DatabasePtr db = dao::DBEngine().CreateDatabase(app.file("deluxe.mdb"));
    db->Execute("CREATE TABLE Titles (TitleID INTEGER, Artist TEXT(255), Title TEXT(255), NumTracks INTEGER)");
    db->Execute("CREATE TABLE Tracks (TitleID INTEGER, TrackID INTEGER, TrackName TEXT(255))");
    db->Close();
    CreateRegKey(kDeluxeKey);
    SetRegValue(kDeluxeKey, "DefaultDir", app.path());
    SetRegValue(kDeluxeKey, "DBQ", "deluxe.mdb");
    exportAll(4);
    restartWithFreshCatalogue();
    importFrom(1);
    for (int n = 0; n < scripts.size(); ++n)
        EXPECT_EQ(back(n), expected(scripts[n], [](const QString& s) { return s; })) << scripts[n].script;
}

TEST_F(ScriptsRoundTripTest, TheTabFileKeepsTheCodePageAndReportsTheRest)
{
    answerSaves({"round.txt"});
    boxes.answer(vbOK);
    exportAll(2);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.startsWith(QString::number(scriptdiscs::OutsideCodePage(scripts)) + " title(s)"));
    restartWithFreshCatalogue();
    importFrom(2, app.file("round.txt"));
    for (int n = 0; n < scripts.size(); ++n) {
        const auto inCodePage = [](const QString& s) { return DecodeAnsi(EncodeAnsi(s, "Windows-1252"), "Windows-1252"); };
        EXPECT_EQ(back(n), expected(scripts[n], inCodePage)) << scripts[n].script;
        if (scripts[n].inCodePage) {
            EXPECT_EQ(back(n), expected(scripts[n], [](const QString& s) { return s; })) << scripts[n].script;
        }
    }
}

} // namespace
