// The system asks the program to end (SIGTERM, as at a logout) while a
// message box waits for the user: the box is answered with the answer that
// starts nothing, whatever ran it returns, and the program closes soundly
// within seconds, the catalogue as it was.

#include "core/catalog_db.h"
#include "core/exchange_entry.h"
#include "core/shared_state.h"
#include "core/startup.h"
#include "core/updater_check.h"
#include "exchange/download_window.h"
#include "platform/sys/files.h"
#include "platform/sys/settings.h"
#include "tests/platform/inet/http_test_server.h"

#include "support/program_harness.h"
#include "support/catalog_fixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <random>

namespace {

// A user who answers every box at once with the answer that goes on (OK,
// Yes, Retry), except the box titled `waitFor` (or whose text starts with
// it): that one stays open, unanswered, and the system asks the program to
// end while it is open.
class UserAwayAtOneBox : public DialogHandler {
public:
    // answersLate: the box is not closed for the close request; the user
    // answers it a moment after the program heard the request.
    explicit UserAwayAtOneBox(QString waitFor, bool answersLate = false)
        : waitFor_(std::move(waitFor)), answersLate_(answersLate)
    {
        previous_ = SetDialogHandler(this);
    }
    ~UserAwayAtOneBox() override { SetDialogHandler(previous_); }

    int msgBox(const DialogRecord& box) override
    {
        shown << box.title + QStringLiteral(": ") + box.prompt;
        const int goOn = box.buttonSet == vbYesNo || box.buttonSet == vbYesNoCancel ? vbYes
                         : box.buttonSet == vbRetryCancel                          ? vbRetry
                                                                                   : vbOK;
        if (signalled || (box.title != waitFor_ && !box.prompt.startsWith(waitFor_)))
            return goOn;
        signalled = true;
        clock.start();
        QEventLoop loop;
        loop_ = &loop;
        // Bounded: a box that is never closed fails the test, it does not hang it.
        QTimer::singleShot(15000, &loop, [&] { loop.quit(); });
        ::raise(SIGTERM);
        if (answersLate_)
            QTimer::singleShot(300, &loop, [&] { loop.quit(); });
        loop.exec();
        loop_ = nullptr;
        boxOpenMs = clock.elapsed();
        return goOn;
    }
    std::optional<QString> inputBox(const DialogRecord& box) override
    {
        shown << box.title + QStringLiteral(": ") + box.prompt;
        return QStringLiteral("typed");
    }
    void closeOpenBoxes() override
    {
        if (loop_ && !answersLate_)
            loop_->quit();
    }

    QStringList shown;
    bool signalled = false;
    qint64 boxOpenMs = -1;
    QElapsedTimer clock;   // from the signal on

private:
    QString waitFor_;
    bool answersLate_ = false;
    QEventLoop* loop_ = nullptr;
    DialogHandler* previous_ = nullptr;
};

class SystemClose : public ProgramUnderTest {
protected:
    void SetUp() override
    {
        ProgramUnderTest::SetUp();
        WriteCatalog(harness::AddCollection);
        WatchSystemClose();
    }

    // Runs start-up with the user away at one box; gives the time from the
    // signal to the end of the program.
    qint64 startAndWaitForTheEnd(UserAwayAtOneBox& user)
    {
        Forms::Get<frmMain>();
        return waitForTheEnd(user);
    }

    qint64 waitForTheEnd(UserAwayAtOneBox& user)
    {
        EXPECT_TRUE(user.signalled) << user.shown.join(QLatin1Char('\n')).toStdString();
        if (!user.signalled)
            return -1;
        EXPECT_TRUE(QTest::qWaitFor([] { return !Forms::IsLoaded<frmMain>(); }, 10000)) << "the program kept running";
        EXPECT_LT(user.boxOpenMs, 2000) << "the box waited for the user";
        return user.clock.elapsed();
    }
};

TEST_F(SystemClose, AtAStartUpBoxOfARefusedCatalogueTheProgramEndsAndTheFileStaysAsItWas)
{
    {
        dao::DatabasePtr db = fixture::OpenCatalog(CatalogPath());
        for (int i = 0; i < 400; ++i)
            db->Execute(QStringLiteral("INSERT INTO Tracks VALUES (1, %1, '%2')").arg(i + 10).arg(QString(80, 'x')));
        db->Close();
    }
    const QByteArray whole = fixture::FileBytes(CatalogPath());
    QByteArray damaged = whole;
    std::mt19937 random(3);
    for (int at = 4096 + 6 * 4096; at < 4096 + 8 * 4096; ++at)
        damaged[at] = char(random());
    struct Case {
        const char* what;
        QByteArray file;
        QString box;   // the box at which the system closes the program
    };
    const Case cases[] = {
        {"cut to 100 bytes", whole.left(100), QStringLiteral("Unrecognized database format")},
        {"a damaged catalogue", damaged, QStringLiteral("The database ") + CatalogPath() + QStringLiteral(" is damaged")},
        {"a wrong password", whole, QStringLiteral("Unable to load Corvale!.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSharedState();
        SetClosingAnswers(false);
        QFile::remove(CatalogPath());
        WriteBytes(CatalogPath(), 0, c.file);
        if (QLatin1String(c.what) == QLatin1String("a wrong password"))
            settings::SetValue(QStringLiteral("DatabasePassword"), QStringLiteral("not the password"));
        UserAwayAtOneBox user(c.box);

        const qint64 took = startAndWaitForTheEnd(user);

        EXPECT_LT(took, 5000);
        EXPECT_TRUE(gAbortStartup);
        EXPECT_EQ(fixture::FileBytes(CatalogPath()), c.file);
        EXPECT_FALSE(QFileInfo::exists(CompactionPath()));
        // Nothing after the answered box: no second box, no compaction's error.
        ASSERT_FALSE(user.shown.isEmpty());
        EXPECT_TRUE(user.shown.last().contains(c.box)) << user.shown.join(QLatin1Char('\n')).toStdString();
        settings::Reset(QStringLiteral("DatabasePassword"));
    }
}

// Boxes that start-up goes on from: it ends, then the program closes as at
// any exit, the catalogue whole and at rest.
TEST_F(SystemClose, AtAStartUpBoxThatStartUpGoesOnFromTheProgramClosesAsUsual)
{
    const QByteArray whole = fixture::FileBytes(CatalogPath());
    const auto titles = [&] {
        SetJetSignature(CatalogPath(), SignatureInUse);
        dao::DatabasePtr db = fixture::OpenCatalog(CatalogPath());
        dao::RecordsetPtr rs = db->OpenRecordset(QStringLiteral("select count(*) from title"));
        const int32_t n = CLng(rs->Fields(0));
        rs->Close();
        db->Close();
        return n;
    };
    const int32_t before = titles();
    struct Case {
        const char* what;
        QString box;
    };
    const Case cases[] = {
        {"changes of another catalogue beside it", QStringLiteral("Database changes set aside")},
        {"a missing catalogue and a compacted copy", QStringLiteral("Database restored")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSharedState();
        SetClosingAnswers(false);
        for (const char* f : {"data.cdb", "data.cdb-wal", "data.cdb-wal.stale", "data.compacted"})
            QFile::remove(app.file(QLatin1String(f)));
        if (c.box == QLatin1String("Database restored")) {
            WriteBytes(CompactionPath(), 0, whole);
        } else {
            WriteBytes(CatalogPath(), 0, whole);
            SetJetSignature(CatalogPath(), SignatureAtRest);
            WriteBytes(CatalogPath() + QStringLiteral("-wal"), 0, QByteArray(64, 'w'));
        }
        UserAwayAtOneBox user(c.box);

        const qint64 took = startAndWaitForTheEnd(user);

        EXPECT_LT(took, 5000);
        EXPECT_EQ(user.shown.size(), 1) << user.shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ReadBytes(CatalogPath(), 4, 15), QByteArray("Standard Jet DF"));
        EXPECT_EQ(titles(), before);
    }
}

// The question whether to make a hidden catalogue accessible: Cancel.
TEST_F(SystemClose, AtTheAccessibilityQuestionNothingIsMadeAccessible)
{
    SetAttr(CatalogPath(), vbHidden | vbArchive);
    const QByteArray before = fixture::FileBytes(CatalogPath());
    UserAwayAtOneBox user(QStringLiteral("Unable to access database"));

    EXPECT_LT(startAndWaitForTheEnd(user), 5000);

    EXPECT_TRUE(gAbortStartup);
    EXPECT_TRUE(IsHiddenAttr(CatalogPath()));
    EXPECT_EQ(fixture::FileBytes(CatalogPath()), before);
    EXPECT_EQ(user.shown.size(), 1) << user.shown.join(QLatin1Char('\n')).toStdString();
}

// Each box of the update, and the hand-off's own "Auto-Update" box: the
// update returns without starting anything and the program closes.
TEST_F(SystemClose, AtEveryUpdateBoxTheUpdateReturnsAndTheProgramCloses)
{
    struct Case {
        const char* what;
        QByteArray ini;
        QString box;
        bool cut = false;   // the updater's connection is cut part-way
    };
    const Case cases[] = {
        {"the not-secure warning", "[LastRelease]\r\nLatestMajor=2\r\n[Major2]\r\nminor=5\r\nrevision=0\r\nURL=/files/up.exe\r\n",
         QStringLiteral("The update server's address")},
        {"the question", "[LastRelease]\r\nLatestMajor=2\r\n[Major2]\r\nminor=5\r\nrevision=0\r\nURL=/files/up.exe\r\n",
         QStringLiteral("Proceed with Live-Update?")},
        {"the latest version", "[LastRelease]\r\nLatestMajor=2\r\n[Major2]\r\nminor=4\r\nrevision=0\r\n",
         QStringLiteral("You allready have the latest version")},
        {"the updater that cannot be trusted", "[LastRelease]\r\nLatestMajor=2\r\n[Major2]\r\nminor=5\r\nrevision=0\r\n"
                                               "URL=/files/up.exe\r\n",
         QStringLiteral("Auto-Update")},
        {"the incomplete download", "[LastRelease]\r\nLatestMajor=2\r\n[Major2]\r\nminor=5\r\nrevision=0\r\n"
                                    "URL=/files/up.exe\r\n",
         QStringLiteral("Download Incomplete"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSharedState();
        SetClosingAnswers(false);
        QByteArray ini;
        HttpTestServer server([&](const HttpRequest& r) {
            if (r.path == "/software/updates/corvale.ini")
                return HttpReply::file(ini, r);
            HttpReply reply = HttpReply::file(QByteArray(20000, 'u'), r);   // unsigned
            if (c.cut)
                reply.cutAfter = 4000;
            return reply;
        });
        ini = QByteArray(c.ini).replace("URL=/", "URL=" + server.base().toUtf8() + "/");
        settings::SetValue(QStringLiteral("UpdateServer"), server.base());
        Exchange().downloadUpdate = [] { return frmDownload::Update(); };
        Exchange().cancelUpdate = [] { frmDownload::CancelUpdate(); };
        QStringList started;
        const updater::Launcher previous = updater::SetLauncher([&](const QString& program) {
            started << program;
            return true;
        });
        UserAwayAtOneBox user(c.box);
        frmMain& main = Forms::Get<frmMain>();
        ASSERT_TRUE(Forms::IsLoaded<frmMain>());

        main.Toolbar1_ButtonClick(main.Toolbar1.Buttons()(QStringLiteral("update")));
        const qint64 took = waitForTheEnd(user);

        EXPECT_LT(took, 5000);
        EXPECT_TRUE(started.isEmpty());
        EXPECT_FALSE(gUpdateInProgress);
        EXPECT_EQ(ReadBytes(CatalogPath(), 4, 15), QByteArray("Standard Jet DF"));
        if (c.box != QLatin1String("Auto-Update") && !c.cut) {
            for (const HttpRequest& r : server.requests())
                EXPECT_NE(r.path, QByteArray("/files/up.exe"));
        }
        updater::SetLauncher(previous);
        Exchange() = ExchangeEntry();
        settings::Reset(QStringLiteral("UpdateServer"));
        SetJetSignature(CatalogPath(), SignatureInUse);
    }
}

// The close request reaches the main window while "Auto-Update" is still
// open; once the user has answered it the program closes.
TEST_F(SystemClose, AClosePutOffByTheAutoUpdateBoxGoesOnOnceItIsAnswered)
{
    QByteArray ini;
    HttpTestServer server([&](const HttpRequest& r) {
        if (r.path == "/software/updates/corvale.ini")
            return HttpReply::file(ini, r);
        return HttpReply::file(QByteArray(2000, 'u'), r);  // unsigned
    });
    ini = "[Major2]\r\nminor=5\r\nURL=" + server.base().toUtf8() + "/files/up.exe\r\n";
    settings::SetValue(QStringLiteral("UpdateServer"), server.base());
    Exchange().downloadUpdate = [] { return frmDownload::Update(); };
    Exchange().cancelUpdate = [] { frmDownload::CancelUpdate(); };
    QStringList started;
    const updater::Launcher previous = updater::SetLauncher([&](const QString& program) {
        started << program;
        return true;
    });
    UserAwayAtOneBox user(QStringLiteral("Auto-Update"), true);
    frmMain& main = Forms::Get<frmMain>();

    main.Toolbar1_ButtonClick(main.Toolbar1.Buttons()(QStringLiteral("update")));

    ASSERT_TRUE(user.signalled) << user.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return !Forms::IsLoaded<frmMain>(); }, 5000)) << "the program kept running";
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(gUpdateInProgress);
    updater::SetLauncher(previous);
    Exchange() = ExchangeEntry();
    settings::Reset(QStringLiteral("UpdateServer"));
}

} // namespace
