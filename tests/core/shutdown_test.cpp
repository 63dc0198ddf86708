#include "core/catalog_db.h"
#include "core/startup.h"
#include "core/exchange_entry.h"
#include "core/shared_state.h"
#include "core/updater_check.h"
#include "exchange/download_window.h"
#include "tests/platform/inet/http_test_server.h"
#include "core/progress_window.h"
#include "core/search_dialog.h"
#include "platform/sys/files.h"
#include "platform/sys/registry.h"
#include "platform/sys/settings.h"
#include "platform/win/window_api.h"

#include "support/program_harness.h"
#include "platform/runtime/app_info.h"
#include "platform/win/single_instance.h"
#include "support/catalog_fixture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Varnek Software\\Corvale");

// A failed read becomes a visible text, so a value that was never written shows up as a mismatch
// in the comparisons below.
QString regValue(const QString& name)
{
    QString value;
    return GetRegValue(kKey, name, value) ? value : QStringLiteral("<failed>");
}

// The fifteen bytes from offset 4 are exactly as long as "Standard Jet DB". The last letter tells
// the two states apart: DB while in use, DF at rest.
QByteArray signature(const QString& path)
{
    return ReadBytes(path, 4, 15);
}

class Shutdown : public ProgramUnderTest {
protected:
    void SetUp() override
    {
        ProgramUnderTest::SetUp();
        // The padding comes to 300 rows of 90 characters, some 27,000 characters. Deleting them
        // leaves the file larger than its contents need, which gives the size comparison in
        // expectAtRest something to measure.
        WriteCatalog([](dao::Database& db) {
            harness::AddCollection(db);
            // Rows written and deleted again: space that only a compaction gives back.
            for (int i = 0; i < 300; ++i)
                db.Execute(QStringLiteral("INSERT INTO Tracks VALUES (2, %1, '%2')").arg(i).arg(QString(90, QChar('t'))));
            db.Execute(QStringLiteral("delete from Tracks where idcd = 2"));
        });
    }

    // What a normal exit leaves behind.
    void expectAtRest(qint64 sizeBefore)
    {
        EXPECT_FALSE(Forms::IsLoaded<frmMain>());
        EXPECT_EQ(Forms::Count(), 0);
        EXPECT_EQ(signature(CatalogPath()), QByteArray("Standard Jet DF"));
        EXPECT_FALSE(FileExists(CompactionPath()));
        // Nothing beside the catalogue: no log, so no record of its run mark.
        EXPECT_FALSE(QFileInfo::exists(CatalogPath() + QStringLiteral("-run")));
        // The comparison is strict, so the caller must take the size before the program closes.
        EXPECT_LT(FileLen(CatalogPath()), sizeBefore);
        // Equality with vbArchive also rules out a leftover read-only or hidden attribute.
        EXPECT_EQ(GetAttr(CatalogPath()), vbArchive);
        EXPECT_EQ(regValue(QStringLiteral("AppPath")), AppPath());
        EXPECT_EQ(regValue(QStringLiteral("CurrentVersionMajor")), QStringLiteral("2"));
        EXPECT_EQ(regValue(QStringLiteral("CurrentVersionMinor")), QStringLiteral("4"));
        EXPECT_EQ(regValue(QStringLiteral("CurrentVersionRevision")), QStringLiteral("0"));

        // The catalogue is whole and opens again once it is put back in use.
        SetJetSignature(CatalogPath(), SignatureInUse);
        dao::DatabasePtr db = fixture::OpenCatalog(CatalogPath());
        auto rs = db->OpenRecordset(QStringLiteral("select * from title"));
        // In DAO a recordset's count is complete once the last record has been visited, hence the
        // move before the count.
        rs->MoveLast();
        EXPECT_EQ(rs->RecordCount(), 3);
        db->Close();
    }

    // Takes the bytes as they were just before the failed start. The missing AppPath is evidence
    // only if nothing in the same test has completed a normal exit, since that writes the value.
    void expectUntouched(const QByteArray& bytesBefore)
    {
        EXPECT_FALSE(Forms::IsLoaded<frmMain>());
        EXPECT_EQ(Forms::Count(), 0);
        EXPECT_EQ(fixture::FileBytes(CatalogPath()), bytesBefore);
        EXPECT_FALSE(FileExists(CompactionPath()));
        QString left;
        EXPECT_FALSE(GetRegValue(kKey, QStringLiteral("AppPath"), left));
    }
};

TEST_F(Shutdown, ANormalExitCompactsSignsAndWritesTheRegistry)
{
    const qint64 size = FileLen(CatalogPath());
    frmMain& main = StartProgram();
    Forms::Get<frmFind>().Show();  // other windows go with the main window
    // A busy pointer would make the main window refuse the close, so the test makes sure of the
    // arrow first.
    ASSERT_EQ(main.MousePointer(), vbArrow);
    EXPECT_TRUE(Forms::Unload(main));
    expectAtRest(size);
    EXPECT_EQ(boxes.count(), 0);
}

// The compaction's progress window belongs to the main window, stays above
// it and opens on the screen, although the main window has already gone
// off the screen by then.
TEST_F(Shutdown, TheProgressWindowIsOwnedByTheMainWindowAndOpensInsideTheWorkArea)
{
    frmMain& main = StartProgram();
    // Fetched while the main window still exists. After the unload the pointer is compared and
    // never followed.
    QWindow* mainWindow = main.widget()->windowHandle();
    bool seen = false;
    QWindow* owner = nullptr;
    QRect placed;
    // Owns the timer and is declared after the variables the callback writes to, so the timer is
    // destroyed before they are.
    QObject scope;
    auto* poll = new QTimer(&scope);
    // Unload does not return until the compaction is over, so the progress window can be seen only
    // from a timer that fires meanwhile. The short interval keeps a brief window from being
    // missed.
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&] {
        // IsLoaded has to come first, because Get loads a form that is not there yet and the poll
        // would create the window it is looking for.
        if (!Forms::IsLoaded<frmPerformAction>() || !Forms::Get<frmPerformAction>().Visible())
            return;
        // Stopping at the first sighting records the position the window opened at, not a later
        // one.
        poll->stop();
        QWidget* w = Forms::Get<frmPerformAction>().widget();
        seen = true;
        owner = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
        placed = w->frameGeometry();
    });
    poll->start();
    EXPECT_TRUE(Forms::Unload(main));
    ASSERT_TRUE(seen);
    EXPECT_EQ(owner, mainWindow);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(work.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                       << placed.height();
}

TEST_F(Shutdown, ABusyWindowRefusesEveryKindOfClose)
{
    frmMain& main = StartProgram();
    main.SetMousePointer(vbHourglass);
    // The pointer alone decides here: the refusal must hold for the window's own close box, for
    // code, for the system's shutdown and for the task manager.
    for (int reason : {vbFormControlMenu, vbFormCode, vbAppWindows, vbAppTaskManager}) {
        SCOPED_TRACE(reason);
        EXPECT_FALSE(Forms::Unload(main, reason));
        EXPECT_TRUE(Forms::IsLoaded<frmMain>());
    }
    // Still signed as in use and without a progress window: a refused close must not have begun
    // the compaction.
    EXPECT_EQ(signature(CatalogPath()), QByteArray("Standard Jet DB"));
    EXPECT_FALSE(Forms::IsLoaded<frmPerformAction>());

    main.SetMousePointer(vbArrow);
    EXPECT_TRUE(Forms::Unload(main, vbFormControlMenu));
    EXPECT_EQ(signature(CatalogPath()), QByteArray("Standard Jet DF"));
}

TEST_F(Shutdown, TheSystemsCloseSignalIsACloseLikeAnyOther)
{
    const qint64 size = FileLen(CatalogPath());
    frmMain& main = StartProgram();
    // Must precede the first raise. Without a handler, SIGTERM would end the test process itself.
    WatchSystemClose();

    main.SetMousePointer(vbHourglass);
    ::raise(SIGTERM);
    // The close is handled through the event loop, so a few turns are needed before the refusal
    // can be judged.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(Forms::IsLoaded<frmMain>());  // refused while busy

    main.SetMousePointer(vbArrow);
    ::raise(SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!Forms::IsLoaded<frmMain>(), 15000);
    expectAtRest(size);
}

TEST_F(Shutdown, AFailedStartUpLeavesTheFileAndTheRegistryAlone)
{
    // The file starts out signed as in use. Had the failed start run the normal shutdown, the
    // signature would have changed to DF.
    ASSERT_EQ(signature(CatalogPath()), QByteArray("Standard Jet DB"));
    const QByteArray before = fixture::FileBytes(CatalogPath());
    settings::SetValue(QStringLiteral("DatabasePassword"), QStringLiteral("not the password"));
    boxes.answer(vbOK).answer(vbOK);
    Forms::Get<frmMain>();
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_TRUE(gAbortStartup);
    expectUntouched(before);
}

TEST_F(Shutdown, ASecondCopyLeavesTheFileAndTheRegistryAlone)
{
    // Signed at rest, the file would show even a mere change of signature as a difference in its
    // bytes.
    SetJetSignature(CatalogPath(), SignatureAtRest);
    const QByteArray before = fixture::FileBytes(CatalogPath());

    // Another copy holds the lock.
    const QString name = QStringLiteral("corvale-test-second-%1").arg(QCoreApplication::applicationPid());
    // The folder and file name must match the ones ClaimSingleInstance uses, or the two locks
    // would never meet. The process number in the name keeps parallel test runs apart.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/corvale-%1").arg(getuid());
    const int other = ::open(QFile::encodeName(folder + QLatin1Char('/') + name + QStringLiteral(".lock")).constData(),
                             O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    // flock ties a lock to the open file, not to the process, so a second open of the same file
    // conflicts even here. That lets one process play both copies.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    // Drops any claim this process already holds, so that the next line makes a fresh attempt
    // under the test's name.
    ReleaseSingleInstance();
    EXPECT_FALSE(ClaimSingleInstance(name));

    Forms::Get<frmMain>();
    EXPECT_TRUE(gAbortStartup);
    expectUntouched(before);

    ::close(other);
    ReleaseSingleInstance();
    SetAppTitle(QStringLiteral("Corvale"));
}

TEST_F(Shutdown, ResizingKeepsTheWindowOnTheScreenAndAboveItsSmallestSize)
{
    frmMain& main = StartProgram();
    const float screen = float(GetSystemMetrics(SM_CYSCREEN) * TwipsPerPixel);
    // Breaks both limits at once. On a screen 1000 pixels high the top edge is asked for at 950
    // and must end at 900, give or take a pixel, while the size of 100 by 300 must grow to at
    // least 115 by 490.
    main.Move(300, screen * 0.95f, 100, 300);
    QCoreApplication::processEvents();
    EXPECT_NEAR(main.Top(), screen * 0.9f, TwipsPerPixel);
    EXPECT_GE(main.Height(), 490);
    EXPECT_GE(main.Width(), 115);
}

TEST_F(Shutdown, MovingTheTopEdgeBelowNinetyPercentSnapsItBackAtTheMove)
{
    frmMain& main = StartProgram();
    const float screen = float(GetSystemMetrics(SM_CYSCREEN) * TwipsPerPixel);
    const float width = main.Width();
    const float height = main.Height();
    // With the size unchanged no resize event helps out, so the move itself must trigger the
    // correction, and it must leave the left edge and the size alone.
    main.Move(300, screen * 0.95f);  // the size stays: no resize follows
    QCoreApplication::processEvents();
    EXPECT_NEAR(main.Top(), screen * 0.9f, TwipsPerPixel);
    EXPECT_NEAR(main.Left(), 300, TwipsPerPixel);
    EXPECT_EQ(main.Width(), width);
    EXPECT_EQ(main.Height(), height);

    // a move that keeps the top edge above the line stays where it is
    main.Move(300, screen * 0.5f);
    QCoreApplication::processEvents();
    EXPECT_NEAR(main.Top(), screen * 0.5f, TwipsPerPixel);
}

} // namespace

namespace {

// A close of any kind while the update downloads its updater over a slow link.
class CloseDuringUpdate : public Shutdown, public testing::WithParamInterface<int> {
protected:
    // The suite passes these as plain numbers 0 to 2, because the names are protected inside the
    // class. A new kind needs a new number there as well.
    enum How { Signal, QuitButton, TitleBar };
};

} // namespace

TEST_P(CloseDuringUpdate, CancelsTheDownloadThenClosesAndStartsNothing)
{
    const QByteArray updater(30 * 1024, 'u');
    HttpTestServer server([&](const HttpRequest& r) {
        if (r.path == "/software/updates/corvale.ini")
            return HttpReply::file("[Major2]\r\nminor=5\r\nfilename=up.exe\r\nURL=http://127.0.0.1:"
                                       + QByteArray::number(r.header("host").split(':').value(1).toInt())
                                       + "/files/up.exe\r\n",
                                   r);
        HttpReply reply = HttpReply::file(updater, r);
        // 30 KB at 1 KB a second takes about 30 seconds, long enough to close in the middle.
        reply.bytesPerSecond = 1024;
        return reply;
    });
    settings::SetValue(QStringLiteral("UpdateServer"), server.base());
    Exchange().downloadUpdate = [] { return frmDownload::Update(); };
    Exchange().cancelUpdate = [] { frmDownload::CancelUpdate(); };
    QStringList started;
    // Records the program instead of running it. An empty list at the end proves that the
    // cancelled update launched nothing.
    const updater::Launcher previous = updater::SetLauncher([&](const QString& program) {
        started << program;
        return true;
    });

    const qint64 size = FileLen(CatalogPath());
    frmMain& main = StartProgram();
    WatchSystemClose();
    boxes.answer(vbOK).answer(vbYes);  // the plain-http warning, then the update's question

    QElapsedTimer clock;
    clock.start();
    qint64 closedAt = -1;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Waits until the progress bar shows that the download is under way. The check on closedAt
        // makes the close happen once.
        if (closedAt >= 0 || !Forms::IsLoaded<frmDownload>() || Forms::Get<frmDownload>().ProgressBar1.Value() < 2048)
            return;
        // Set before the close, since the close may run the event loop and let this timer fire
        // again.
        closedAt = clock.elapsed();
        if (GetParam() == Signal)
            ::raise(SIGTERM);
        else if (GetParam() == QuitButton)
            main.Toolbar1_ButtonClick(main.Toolbar1.Buttons()(QStringLiteral("quit")));
        else
            Forms::Unload(main, vbFormControlMenu);
    });
    poll.start();
    // Returns only when the update has ended, so the poll above does its work during this call.
    main.Toolbar1_ButtonClick(main.Toolbar1.Buttons()(QStringLiteral("update")));
    const qint64 endedAt = clock.elapsed();
    poll.stop();
    // The globals are restored before the first ASSERT, which would leave the test at once on
    // failure.
    updater::SetLauncher(previous);
    Exchange() = ExchangeEntry();
    settings::Reset(QStringLiteral("UpdateServer"));

    ASSERT_GE(closedAt, 0);
    EXPECT_LT(endedAt - closedAt, 10000);  // the rest of the file would take half a minute
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(gUpdateInProgress);
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_FALSE(FileExists(gUpdaterPath));
    expectAtRest(size);
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfClose, CloseDuringUpdate, testing::Values(0, 1, 2));

TEST_F(Shutdown, ACloseWhileTheUpdateAsksEndsItBeforeTheUpdaterIsFetched)
{
    HttpTestServer server([&](const HttpRequest& r) {
        if (r.path == "/software/updates/corvale.ini")
            return HttpReply::file("[Major2]\r\nminor=5\r\nURL=http://127.0.0.1/files/up.exe\r\n", r);
        return HttpReply::file("updater", r);
    });
    settings::SetValue(QStringLiteral("UpdateServer"), server.base());
    Exchange().downloadUpdate = [] { return frmDownload::Update(); };
    Exchange().cancelUpdate = [] { frmDownload::CancelUpdate(); };
    const qint64 size = FileLen(CatalogPath());
    frmMain& main = StartProgram();

    // The system asks the program to end while the update's question is open; the user then says Yes.
    struct CloseWhileAsked : DialogScript {
        frmMain* main = nullptr;
        bool closeRefused = false;
        int msgBox(const DialogRecord& box) override
        {
            // Matching on the title skips the plain-http warning, which comes first, and closes
            // while the second box is open.
            if (box.title == QLatin1String("Proceed with Live-Update?"))
                closeRefused = !Forms::Unload(*main, vbAppWindows);
            // The scripted Yes is still given after the refused close, so the update has the
            // user's consent and must stop because of the close alone.
            return DialogScript::msgBox(box);
        }
    } script;
    script.main = &main;
    script.answer(vbOK).answer(vbYes);
    main.Toolbar1_ButtonClick(main.Toolbar1.Buttons()(QStringLiteral("update")));
    Exchange() = ExchangeEntry();
    settings::Reset(QStringLiteral("UpdateServer"));

    EXPECT_TRUE(script.closeRefused);  // deferred until the update has ended
    EXPECT_EQ(script.count(), 2);
    const auto requests = server.requests();
    // One request means that the update file was read and the updater never asked for. The test
    // does not close again, so the deferred close must have finished by itself.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].path, QByteArray("/software/updates/corvale.ini"));
    expectAtRest(size);
}
