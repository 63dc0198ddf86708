// The update as the user runs it from the main window's toolbar, against a
// slow server on 127.0.0.1, while doing other things meanwhile.

#include "core/exchange_entry.h"
#include "exchange/download_window.h"
#include "platform/sys/settings.h"
#include "tests/platform/inet/http_test_server.h"

#include "support/program_harness.h"
#include "core/shared_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

class ToolbarUpdate : public ProgramUnderTest {
protected:
    ToolbarUpdate()
        : server([](const HttpRequest& r) {
              HttpReply reply = HttpReply::file(QByteArray(4000, ';'), r);
              reply.bytesPerSecond = 400;  // ten seconds for the whole INI
              return reply;
          })
    {
    }
    void SetUp() override
    {
        ProgramUnderTest::SetUp();
        WriteCatalog(harness::AddCollection);
        StartProgram();
        settings::SetValue(QStringLiteral("UpdateServer"), server.base());
        Exchange().downloadUpdate = [] { return frmDownload::Update(); };
        Exchange().cancelUpdate = [] { frmDownload::CancelUpdate(); };
        Exchange().showUpdate = [] { frmDownload::ShowUpdate(); };
        Exchange().showImport = [this] { ++opened; };
        Exchange().showExport = [this] { ++opened; };
    }
    void TearDown() override
    {
        Exchange() = ExchangeEntry();
        settings::Reset(QStringLiteral("UpdateServer"));
        ProgramUnderTest::TearDown();
    }

    frmMain& main() { return Forms::Get<frmMain>(); }
    void click(const QString& key) { main().Toolbar1_ButtonClick(main().Toolbar1.Buttons()(key)); }
    static bool downloadShowsProgress()
    {
        return Forms::IsLoaded<frmDownload>() && Forms::Get<frmDownload>().ProgressBar1.Value() > 0;
    }

    // Runs the update from its button; during the download, once bytes have
    // come in, calls during() (from the event loop) once.
    void updateWith(const std::function<void()>& during)
    {
        bool done = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done || !downloadShowsProgress())
                return;
            done = true;
            during();
        });
        poll.start();
        // Whatever fails, the download ends and no modal window stays open.
        QTimer safety;
        safety.setInterval(3000);
        safety.start();
        QObject::connect(&safety, &QTimer::timeout, [] {
            for (Form* f : Forms::Loaded())
                if (f != &Forms::Get<frmMain>() && !dynamic_cast<frmDownload*>(f))
                    Forms::Unload(*f);
            if (Forms::IsLoaded<frmDownload>())
                Forms::Get<frmDownload>().CancelButton.Press();
        });
        boxes.answer(vbOK);  // the plain-http warning
        click(QStringLiteral("update"));
        poll.stop();
        EXPECT_TRUE(done);
    }

    HttpTestServer server;
    int opened = 0;
};

} // namespace

// A window opened modally from the main window would hold the download
// still until it closed; while a download runs those commands wait.
TEST_F(ToolbarUpdate, CommandsThatOpenAModalWindowWaitWhileTheDownloadRuns)
{
    const QStringList waiting = {QStringLiteral("addcd"), QStringLiteral("modifycd"), QStringLiteral("deletecd"),
                                 QStringLiteral("maintenance"), QStringLiteral("import"), QStringLiteral("export")};
    SelectFolder(main().TV1.Nodes()(2).Key());
    QStringList enabledDuring;
    bool editorOpened = false;
    bool searchOpened = false;
    qint64 cancelTook = -1;
    QElapsedTimer clock;
    updateWith([&] {
        const size_t loaded = Forms::Loaded().size();
        for (const QString& key : waiting) {
            if (main().Toolbar1.Buttons()(key).Enabled())
                enabledDuring << key;
            click(key);
            editorOpened = editorOpened || Forms::Loaded().size() > loaded;
        }
        // The same commands from the keys and the menus wait too.
        main().NewCD();
        main().ViewCDProperties();
        main().mnuListviewMaintenance_Click();
        editorOpened = editorOpened || Forms::Loaded().size() > loaded;
        // A modeless window still opens.
        click(QStringLiteral("search"));
        searchOpened = Forms::Loaded().size() > loaded;
        clock.start();
        Forms::Get<frmDownload>().CancelButton.Press();
    });
    cancelTook = clock.elapsed();
    EXPECT_TRUE(enabledDuring.isEmpty()) << enabledDuring.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(editorOpened);
    EXPECT_TRUE(searchOpened);
    // Cancel holds at once: well under a second, even on a loaded machine.
    EXPECT_LT(cancelTook, 1000);
    EXPECT_FALSE(gUpdateInProgress);
    for (const QString& key : waiting)
        EXPECT_TRUE(main().Toolbar1.Buttons()(key).Enabled()) << key.toStdString();
    click(QStringLiteral("import"));
    EXPECT_EQ(opened, 1);
}

TEST_F(ToolbarUpdate, TheDownloadWindowOpensInFrontAndASecondClickBringsItBack)
{
    bool inFront = false;
    bool owned = false;
    bool backInFront = false;
    updateWith([&] {
        frmDownload& f = Forms::Get<frmDownload>();
        inFront = QApplication::activeWindow() == f.widget();
        // Owned by the main window, it stays in front of it.
        owned = f.widget()->windowHandle() && main().widget()->windowHandle()
                && f.widget()->windowHandle()->transientParent() == main().widget()->windowHandle();
        main().widget()->activateWindow();
        QApplication::processEvents();
        click(QStringLiteral("update"));  // the second click while the first runs
        QApplication::processEvents();
        backInFront = QApplication::activeWindow() == f.widget();
        f.CancelButton.Press();
    });
    EXPECT_TRUE(inFront);
    EXPECT_TRUE(owned);
    EXPECT_TRUE(backInFront);
    EXPECT_EQ(server.requests().size(), 1);
}
