/*
 * Compacts a small real catalogue through the progress window and checks what is left afterwards:
 * the shared database and title list, the files on disk and the boxes shown. The fixture opens the
 * catalogue without a main window and sets gSQL and gTitles. runAction starts the work and looks
 * at the window while that call is still busy. The reopen goes by gSQL, so a test can steer it by
 * changing that text beforehand.
 */
#include "core/catalog_db.h"
#include "core/progress_window.h"
#include "core/shared_state.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "platform/sys/files.h"
#include "platform/win/window_api.h"

#include "support/catalog_fixture.h"
#include "support/program_harness.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include <sys/stat.h>

namespace {

// The inode number tells whether the catalogue was swapped for another file: a file renamed into
// its place brings its own number, while writing into the old one keeps it.
ino_t fileId(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

class ProgressWindow : public testing::Test {
protected:
    void SetUp() override
    {
        harness::OpenCatalogueWithoutWindows(app.path());
        fixture::AddSampleTitles(*gDatabase);
        gSQL = QStringLiteral("select * from title order by nmcd");
        gTitles = gDatabase->OpenRecordset(gSQL);
    }
    // Runs before the members are destroyed, so the shared objects are let go while the temporary
    // folder with their file still exists.
    void TearDown() override
    {
        ResetSharedState();
        SetAppPath(QString());
    }

    // What the window looked like while it was up, before its work started.
    struct Seen {
        bool loaded = false;
        QString text;
        // Both close flags start at the value the compaction test does not expect, so a look that
        // never took place cannot pass for a refused close.
        bool closeAllowed = true;
        bool userCloseRefused = false;
    };
    // The look is queued first and runs from the events handled inside PerformAction, 60 ms on at
    // the earliest. If the window is not up by then, or no events are handled, loaded stays false.
    Seen runAction(int16_t action, bool reopen, const QString& filter = {}, const QString& sort = {})
    {
        Seen seen;
        QObject scope;  // no look after the call has returned
        QTimer::singleShot(60, &scope, [&] {
            if (!Forms::IsLoaded<frmPerformAction>())
                return;
            frmPerformAction& w = Forms::Get<frmPerformAction>();
            seen.loaded = true;
            seen.text = w.lblAction.Caption();
            seen.closeAllowed = WindowCloseAllowed(w.hWnd());
            seen.userCloseRefused = !Forms::Unload(w, vbFormControlMenu);
        });
        frmPerformAction::PerformAction(action, nullptr, reopen, filter, sort, 0);
        return seen;
    }

    int titleCount()
    {
        // As in DAO, a full RecordCount needs a visit to the last row; an empty result has none to
        // move to.
        auto rs = gDatabase->OpenRecordset(QStringLiteral("select * from title"));
        if (!rs->Eof())
            rs->MoveLast();
        return rs->RecordCount();
    }

    TempFolder app;
    DialogScript boxes;
};

TEST_F(ProgressWindow, CompactsAndReopensTheCatalogue)
{
    // Rows written and deleted again leave space that only a compaction gives back.
    for (int i = 0; i < 400; ++i)
        gDatabase->Execute(QStringLiteral("INSERT INTO Tracks VALUES (2, %1, '%2')").arg(i).arg(QString(90, QChar('x'))));
    gDatabase->Execute(QStringLiteral("delete from Tracks where idcd = 2"));
    // Closed so that the length is measured with the file at rest, then opened again with a new
    // gTitles, since the old one belonged to the closed database.
    gDatabase->Close();
    const qint64 before = FileLen(gDatabasePath);
    OpenMainDatabase();
    gTitles = gDatabase->OpenRecordset(gSQL);
    const dao::DatabasePtr oldDb = gDatabase;
    const dao::RecordsetPtr oldTitles = gTitles;

    const Seen seen = runAction(ActionCompactDatabase, true, QStringLiteral("nrcds > 0"), QStringLiteral("nmcd"));

    EXPECT_TRUE(seen.loaded);
    EXPECT_EQ(seen.text, QStringLiteral("Compacting main database..."));
    EXPECT_FALSE(seen.closeAllowed);
    EXPECT_TRUE(seen.userCloseRefused);
    EXPECT_FALSE(Forms::IsLoaded<frmPerformAction>());
    EXPECT_EQ(boxes.count(), 0);

    EXPECT_LT(FileLen(gDatabasePath), before);
    EXPECT_FALSE(FileExists(CompactionFilePath()));
    ASSERT_TRUE(gDatabase && gDatabase->IsOpen());
    EXPECT_NE(gDatabase, oldDb);
    ASSERT_TRUE(gTitles);
    EXPECT_NE(gTitles, oldTitles);
    // The statement itself stays gSQL: filter and sort are set on the reopened list as properties,
    // not written into the text.
    EXPECT_EQ(gTitles->Name(), gSQL);
    EXPECT_EQ(gTitles->Filter(), QStringLiteral("nrcds > 0"));
    EXPECT_EQ(gTitles->Sort(), QStringLiteral("nmcd"));
    EXPECT_EQ(gTitles->Fields(QStringLiteral("nmcd")).Value().toString(), QStringLiteral("A Night at the Opera"));
    EXPECT_EQ(titleCount(), 2);
}

TEST_F(ProgressWindow, WithoutReopeningTheCatalogueStaysClosed)
{
    runAction(ActionCompactDatabase, false);
    EXPECT_FALSE(gDatabase);
    EXPECT_FALSE(FileExists(CompactionFilePath()));
    // Still the same catalogue, with its password.
    gDatabase = fixture::OpenCatalog(gDatabasePath);
    EXPECT_EQ(titleCount(), 2);
}

// The catalogue opened, so what an interrupted compaction left is
// superseded by the compaction made now.
TEST_F(ProgressWindow, ALeftOverCompactionFileIsSupersededByTheNewOne)
{
    const auto inode = fileId(gDatabasePath);
    WriteBytes(CompactionFilePath(), 0, QByteArray("left over"));
    WriteBytes(CompactionFilePath() + QStringLiteral("-journal"), 0, QByteArray("its journal"));

    runAction(ActionCompactDatabase, true);

    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(QFile::exists(CompactionFilePath()));
    EXPECT_FALSE(QFile::exists(CompactionFilePath() + QStringLiteral("-journal")));
    EXPECT_NE(fileId(gDatabasePath), inode);  // replaced by the compacted copy
    ASSERT_TRUE(gDatabase && gDatabase->IsOpen());
    EXPECT_EQ(titleCount(), 2);
}

// What cannot be cleared away is still the engine's error, shown in the box.
TEST_F(ProgressWindow, ACompactionPlaceThatCannotBeClearedLeavesTheCatalogueAsItWas)
{
    const auto inode = fileId(gDatabasePath);
    // A folder with something in it stands where the compacted copy would go; it can be removed
    // neither as a file nor as an empty folder.
    MkDir(CompactionFilePath());
    WriteBytes(CompactionFilePath() + QStringLiteral("/inside"), 0, QByteArray("x"));
    boxes.answer(vbOK);

    runAction(ActionCompactDatabase, true);

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Error compacting database"));
    EXPECT_EQ(boxes.last().icon, vbCritical);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("3204|Database already exists.\t"));
    EXPECT_TRUE(QFile::exists(CompactionFilePath() + QStringLiteral("/inside")));
    ASSERT_TRUE(gDatabase && gDatabase->IsOpen());  // reopened uncompacted
    EXPECT_EQ(titleCount(), 2);
    EXPECT_EQ(fileId(gDatabasePath), inode);  // never replaced
}

TEST_F(ProgressWindow, AFailedReopenIsReportedAndTheWindowStillCloses)
{
    // The unclosed bracket makes the pattern unusable. The compaction does not need gSQL and
    // succeeds; only the title list fails, so the single box speaks of reopening and gTitles stays
    // empty beside an open database.
    gSQL = QStringLiteral("select * from title where nmcd like '[ab'");
    boxes.answer(vbOK);

    runAction(ActionCompactDatabase, true);

    EXPECT_FALSE(Forms::IsLoaded<frmPerformAction>());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Error reopening database"));
    EXPECT_EQ(boxes.last().icon, vbCritical);
    EXPECT_TRUE(gDatabase && gDatabase->IsOpen());
    EXPECT_FALSE(gTitles);
}

TEST_F(ProgressWindow, AnyOtherActionShowsNothing)
{
    const qint64 size = FileLen(gDatabasePath);
    for (int16_t action : {int16_t(0), int16_t(2), int16_t(-1)}) {
        const Seen seen = runAction(action, true);
        EXPECT_FALSE(seen.loaded);
    }
    EXPECT_FALSE(Forms::IsLoaded<frmPerformAction>());
    EXPECT_TRUE(gDatabase->IsOpen());
    EXPECT_EQ(FileLen(gDatabasePath), size);
}

} // namespace
