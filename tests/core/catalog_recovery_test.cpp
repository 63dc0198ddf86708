// Start-up and exit on catalogue files that a crash, a removed or replaced
// catalogue, a link or an older program left: the user's titles are never
// stranded, a log is laid only over its own catalogue, and damage is named.

#include "support/program_harness.h"
#include "core/shared_state.h"
#include "support/catalog_fixture.h"

#include "core/catalog_db.h"
#include "platform/runtime/events.h"
#include "platform/sys/files.h"
#include "support/integrity_check.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <random>

namespace {

class CatalogRecovery : public ProgramUnderTest {
protected:
    void SetUp() override
    {
        ProgramUnderTest::SetUp();
        WriteCatalog(harness::AddCollection);
    }
    QString templatePath() const { return app.file(QStringLiteral("data.dll")); }

    void remakeCollection()
    {
        QFile::remove(CatalogPath());
        fixture::MakeCatalog(CatalogPath());
        dao::DatabasePtr db = fixture::OpenCatalog(CatalogPath());
        harness::AddCollection(*db);
        db->Close();
    }

    int titleCount()
    {
        dao::RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select count(*) from title"));
        return CLng(rs->Fields(0));
    }

    // A normal exit; afterwards the file is whole and at rest.
    void exitAndCheck(const QString& file)
    {
        frmMain& main = Forms::Get<frmMain>();
        main.SetMousePointer(vbArrow);
        EXPECT_TRUE(Forms::Unload(main));
        EXPECT_EQ(ReadBytes(file, 4, 15), QByteArray("Standard Jet DF"));
        EXPECT_FALSE(QFileInfo::exists(CompactionPath()));
        for (const char* log : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFileInfo::exists(file + QLatin1String(log))) << log;
        EXPECT_EQ(IntegrityCheck(file), QStringLiteral("ok"));
    }

    // The log of another catalogue, taken while that one was open and written.
    QByteArray foreignLog()
    {
        TempFolder other;
        const QString path = other.file(QStringLiteral("other.cdb"));
        fixture::MakeCatalog(path);
        dao::DatabasePtr db = fixture::OpenCatalog(path);
        fixture::AddSampleTitles(*db);
        for (int i = 0; i < 200; ++i)
            db->Execute(QStringLiteral("INSERT INTO Tracks VALUES (1, %1, 'foreign')").arg(i + 10));
        return fixture::FileBytes(path + QStringLiteral("-wal"));
    }
};

// A log beside a catalogue that is not the one it was written for is moved
// aside, never replayed, and the user is told.
TEST_F(CatalogRecovery, ALogOfAnotherCatalogueIsSetAsideAndNamed)
{
    const QByteArray log = foreignLog();
    ASSERT_GT(log.size(), 0);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int titles;
    };
    const Case cases[] = {
        {"catalogue removed: the template is installed", [&] { QFile::remove(CatalogPath()); }, 0},
        {"catalogue replaced by a copy at rest", [&] { SetJetSignature(CatalogPath(), SignatureAtRest); }, 3},
        {"catalogue replaced by a copy in use, the old run's record left",
         [&] { WriteBytes(CatalogPath() + QStringLiteral("-run"), 0, QByteArray("0123456789abcdef")); }, 3},
    };
    fixture::MakeCatalog(templatePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSharedState();
        remakeCollection();
        c.arrange();
        WriteBytes(CatalogPath() + QStringLiteral("-wal"), 0, log);
        DialogScript script;
        script.answer(vbOK);

        Forms::Get<frmMain>();

        ASSERT_FALSE(gAbortStartup);
        ASSERT_EQ(script.boxes().size(), 1);
        EXPECT_EQ(script.boxes()[0].title, QStringLiteral("Database changes set aside"));
        EXPECT_EQ(script.boxes()[0].icon, vbExclamation);
        EXPECT_TRUE(script.boxes()[0].prompt.contains(CatalogPath() + QStringLiteral("-wal.stale")));
        EXPECT_EQ(fixture::FileBytes(CatalogPath() + QStringLiteral("-wal.stale")), log);
        EXPECT_EQ(titleCount(), c.titles);
        dao::RecordsetPtr foreign = gDatabase->OpenRecordset(QStringLiteral("select * from Tracks where TrackName = 'foreign'"));
        EXPECT_TRUE(foreign->Eof());
        exitAndCheck(CatalogPath());
        EXPECT_EQ(script.boxes().size(), 1);
        QFile::remove(CatalogPath() + QStringLiteral("-wal.stale"));
    }
}

// A crashed catalogue keeps its own log: it is applied, not set aside.
TEST_F(CatalogRecovery, TheCataloguesOwnLogIsApplied)
{
    const QStringList files = {QStringLiteral("data.cdb"), QStringLiteral("data.cdb-wal"), QStringLiteral("data.cdb-run")};
    StartProgram();
    ASSERT_FALSE(gAbortStartup);
    gDatabase->Execute(QStringLiteral("INSERT INTO Tracks VALUES (1, 50, 'late')"));
    // The files as a crash would leave them, taken while the program runs.
    for (const QString& f : files)
        ASSERT_TRUE(QFile::copy(app.file(f), app.file(QStringLiteral("crashed-") + f))) << f.toStdString();
    harness::CloseWindows();
    for (const QString& f : files) {
        QFile::remove(app.file(f));
        QFile::rename(app.file(QStringLiteral("crashed-") + f), app.file(f));
    }
    ResetSharedState();

    StartProgram();
    ASSERT_FALSE(gAbortStartup);
    EXPECT_EQ(boxes.count(), 0);
    dao::RecordsetPtr late = gDatabase->OpenRecordset(QStringLiteral("select * from Tracks where TrackName = 'late'"));
    EXPECT_FALSE(late->Eof());
    exitAndCheck(CatalogPath());
}

// The catalogue is gone but an interrupted compaction's copy is there: it
// takes the catalogue's place, and the user is told.
TEST_F(CatalogRecovery, AMissingCatalogueIsRestoredFromTheCompactedCopy)
{
    QFile::copy(CatalogPath(), templatePath());
    QFile::rename(CatalogPath(), CompactionPath());
    WriteBytes(CompactionPath() + QStringLiteral("-journal"), 0, QByteArray("its journal"));
    boxes.answer(vbOK);

    StartProgram();

    ASSERT_FALSE(gAbortStartup);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Database restored"));
    EXPECT_EQ(boxes.last().icon, vbInformation);
    EXPECT_FALSE(QFileInfo::exists(CompactionPath()));
    EXPECT_FALSE(QFileInfo::exists(CompactionPath() + QStringLiteral("-journal")));
    EXPECT_EQ(titleCount(), 3);
    exitAndCheck(CatalogPath());
    EXPECT_EQ(boxes.count(), 1);
}

// The exit compaction goes through a link to the file it points at.
TEST_F(CatalogRecovery, ALinkedCatalogueStaysALink)
{
    TempFolder elsewhere;
    const QString real = elsewhere.file(QStringLiteral("collection.cdb"));
    ASSERT_TRUE(QFile::rename(CatalogPath(), real));
    ASSERT_TRUE(QFile::link(real, CatalogPath()));

    StartProgram();
    ASSERT_FALSE(gAbortStartup);
    exitAndCheck(real);
    EXPECT_TRUE(QFileInfo(CatalogPath()).isSymLink());
    EXPECT_EQ(QFileInfo(CatalogPath()).symLinkTarget(), real);
    EXPECT_FALSE(QFileInfo::exists(elsewhere.file(QStringLiteral("data.compacted"))));
    EXPECT_EQ(boxes.count(), 0);
    SetJetSignature(real, SignatureInUse);
    dao::DatabasePtr db = fixture::OpenCatalog(real);
    dao::RecordsetPtr rs = db->OpenRecordset(QStringLiteral("select count(*) from title"));
    EXPECT_EQ(CLng(rs->Fields(0)), 3);
}

// Random bytes in pages: the user is told in plain words, start-up ends as
// on any open failure, and the file stays exactly as it was.
TEST_F(CatalogRecovery, ADamagedCatalogueIsNamedAndLeftUntouched)
{
    {
        dao::DatabasePtr db = fixture::OpenCatalog(CatalogPath());
        for (int i = 0; i < 400; ++i)
            db->Execute(QStringLiteral("INSERT INTO Tracks VALUES (1, %1, '%2')").arg(i + 10).arg(QString(80, 'x')));
        db->Close();
    }
    const QByteArray whole = fixture::FileBytes(CatalogPath());
    for (const QByteArray& signature : {QByteArray("Standard Jet DB"), QByteArray("Standard Jet DF")}) {
        SCOPED_TRACE(signature.constData());
        ResetSharedState();
        QByteArray damaged = whole;
        damaged.replace(4, 15, signature);
        std::mt19937 random(3);
        for (int at = 4096 + 6 * 4096; at < 4096 + 8 * 4096; ++at)
            damaged[at] = char(random());
        QFile::remove(CatalogPath());
        WriteBytes(CatalogPath(), 0, damaged);
        DialogScript script;
        script.answer(vbOK).answer(vbOK);

        Forms::Get<frmMain>();

        EXPECT_TRUE(gAbortStartup);
        ASSERT_EQ(script.boxes().size(), 2);
        EXPECT_EQ(script.boxes()[0].prompt, QStringLiteral("The database ") + CatalogPath()
                                                + QStringLiteral(" is damaged. Corvale has left it as it is; please "
                                                                 "restore it from a backup copy."));
        EXPECT_TRUE(script.boxes()[1].prompt.startsWith(QStringLiteral("Unable to load Corvale!.")));
        EXPECT_FALSE(Forms::IsLoaded<frmMain>());
        EXPECT_EQ(fixture::FileBytes(CatalogPath()), damaged);
        EXPECT_FALSE(QFileInfo::exists(CompactionPath()));
        EXPECT_FALSE(QFileInfo::exists(CatalogPath() + QStringLiteral("-wal")));
    }
}

// Boxes, and what else of the program is on screen while each is open.
class BoxesAndWindows : public DialogScript {
public:
    QStringList othersOnScreen;

    int msgBox(const DialogRecord& box) override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                othersOnScreen << box.prompt.left(30) + QStringLiteral(" | ") + w->windowTitle();
        return DialogScript::msgBox(box);
    }
};

// Damage anywhere in the catalogue's pages is the damage's box and then the
// end, and nothing else of the program shows meanwhile: neither a window the
// start-up opened for what it could read nor another box.
TEST_F(CatalogRecovery, ADamagedCatalogueShowsItsBoxesAlone)
{
    const QByteArray whole = fixture::FileBytes(CatalogPath());
    for (int page = 1; (page + 1) * 4096 <= whole.size(); ++page) {
        SCOPED_TRACE(page);
        ResetSharedState();
        QByteArray damaged = whole;
        std::mt19937 random(3);
        for (int at = 4096 * page; at < 4096 * (page + 1); ++at)
            damaged[at] = char(random());
        QFile::remove(CatalogPath());
        WriteBytes(CatalogPath(), 0, damaged);
        BoxesAndWindows script;
        script.answer(vbOK).answer(vbOK);

        Forms::Get<frmMain>();

        const bool ended = !Forms::IsLoaded<frmMain>();
        if (!ended) {
            // Damage the start-up never reads is found later, or never.
            Forms::Get<frmMain>().SetMousePointer(vbArrow);
            Forms::Unload(Forms::Get<frmMain>());
            DoEvents();
            continue;
        }
        EXPECT_TRUE(script.othersOnScreen.isEmpty()) << script.othersOnScreen.join(QLatin1Char('\n')).toStdString();
        EXPECT_LE(script.count(), 2);
        for (const DialogRecord& box : script.boxes())
            EXPECT_NE(box.title, QStringLiteral("Error compacting database"));
        EXPECT_FALSE(QFileInfo::exists(CatalogPath() + QStringLiteral("-run")));
        DoEvents();
    }
}

// A file that is not a whole catalogue, or whose database part the open
// refuses, is refused as it stands: no signature or run mark start-up wrote
// stays in it, nor anything beside it.
TEST_F(CatalogRecovery, ARefusedFileStaysByteForByte)
{
    const QByteArray whole = fixture::FileBytes(CatalogPath());
    QByteArray atRest = whole;
    atRest.replace(4, 15, QByteArray("Standard Jet DF"));
    // A whole header page and the database's header, the pages after it
    // garbage: recognised by its start, refused by the open.
    const QByteArray garbage(3 * 4096, 'x');
    const QByteArray unreadable = atRest.left(4096 + 100) + garbage;
    const QByteArray unreadableInUse = whole.left(4096 + 100) + garbage;
    // Page sizes the open refuses: one no power of two, and one that leaves
    // too little of each page beside its reserved bytes.
    QByteArray oddPageSize = atRest;
    oddPageSize.replace(4096 + 16, 2, QByteArray("\x03\xe8", 2));
    QByteArray tooLittleOfAPage = atRest;
    tooLittleOfAPage.replace(4096 + 16, 2, QByteArray("\x02\x00", 2));
    tooLittleOfAPage[4096 + 20] = char(64);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"cut to 100 bytes", whole.left(100)},
        {"at rest, cut to 100 bytes", atRest.left(100)},
        {"the header page alone", atRest.left(4096)},
        {"the header page and a part of the next", atRest.left(4096 + 10)},
        {"a header page of another kind", QByteArray(4, '\0') + QByteArray("Standard Jet DF") + QByteArray(8192, 'x')},
        {"a database part SQLite cannot read", unreadable},
        {"in use, a database part SQLite cannot read", unreadableInUse},
        {"a page size that is no power of two", oddPageSize},
        {"a page too small for its reserved bytes", tooLittleOfAPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSharedState();
        QFile::remove(CatalogPath());
        for (const char* beside : {"-run", "-wal", "-shm", "-journal"})
            QFile::remove(CatalogPath() + QLatin1String(beside));
        WriteBytes(CatalogPath(), 0, c.bytes);
        DialogScript script;
        script.answer(vbOK).answer(vbOK);

        Forms::Get<frmMain>();

        EXPECT_TRUE(gAbortStartup);
        EXPECT_EQ(script.count(), 2);
        EXPECT_EQ(fixture::FileBytes(CatalogPath()), c.bytes);
        for (const char* beside : {"-run", "-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFileInfo::exists(CatalogPath() + QLatin1String(beside))) << beside;
    }
}

// A label widening that an older program or a power cut left half done is
// finished at the next start, every label kept.
TEST_F(CatalogRecovery, AHalfDoneLabelWideningIsFinished)
{
    struct Case {
        const char* what;
        QStringList done;   // the widening's steps that had run
    };
    const QStringList widening = {
        QStringLiteral("ALTER TABLE title ADD COLUMN templabel TEXT (32)"),
        QStringLiteral("UPDATE title SET templabel = label"),
        QStringLiteral("ALTER TABLE title DROP COLUMN label"),
        QStringLiteral("ALTER TABLE title ADD COLUMN label TEXT (32)"),
        QStringLiteral("UPDATE title SET label = templabel"),
    };
    const Case cases[] = {
        {"after the old column was dropped", widening.mid(0, 3)},
        {"after the new column was added", widening.mid(0, 4)},
        {"after the labels were copied back", widening.mid(0, 5)},
        {"after the first step only", widening.mid(0, 1)},
        {"after the labels were copied over", widening.mid(0, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSharedState();
        QFile::remove(CatalogPath());
        catalog::SchemaOptions narrow;
        narrow.labelSize = 20;
        fixture::MakeCatalog(CatalogPath(), fixture::TestPassword, narrow);
        {
            dao::DatabasePtr db = fixture::OpenCatalog(CatalogPath());
            harness::AddCollection(*db);
            for (const QString& step : c.done)
                db->Execute(step);
            db->Close();
        }
        DialogScript script;

        Forms::Get<frmMain>();

        ASSERT_FALSE(gAbortStartup);
        EXPECT_EQ(script.boxes().size(), 0);
        dao::RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select * from title order by idcd"));
        QStringList labels;
        for (; !rs->Eof(); rs->MoveNext())
            labels << rs->Fields(QStringLiteral("label")).Value().toString();
        EXPECT_EQ(labels, (QStringList{"OPERA", "TOOLS", "RNR"}));
        EXPECT_EQ(rs->Fields(QStringLiteral("label")).Size(), 32);
        bool temp = false;
        for (int i = 0; i < rs->FieldCount(); ++i)
            temp = temp || rs->Fields(i).Name().compare(QStringLiteral("templabel"), Qt::CaseInsensitive) == 0;
        EXPECT_FALSE(temp);
        rs->Close();
        gTitles.reset();
        harness::CloseWindows();
    }
}

} // namespace
