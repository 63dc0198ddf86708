#include "core/exchange_entry.h"
#include "core/search_dialog.h"
#include "core/updater_check.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings.h"

#include "core/shared_state.h"
#include "support/program_harness.h"
#include "support/updater_signing.h"

#include <QFile>

#include <ostream>

namespace {

// Compared character for character, line breaks included, so a change to the box's wording has to
// be made here as well.
const QString kAutoUpdateText = QStringLiteral(
    "The update routine could not succesfully download all nescessary files.\r\n"
    "Please make sure that you have a connection to the internet and try the update feature again.\r\n"
    "If the problem persists, download the update from http://www.varneksoftware.com manually.");

class ToolbarTest : public ProgramUnderTest {
protected:
    // The catalogue and TMPDIR are in place before the program starts. The launcher is replaced
    // before any test can click Update; its true tells the hand-off that the updater was started.
    void SetUp() override
    {
        ProgramUnderTest::SetUp();
        WriteCatalog(harness::AddCollection);
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", scratch.path().toUtf8());  // where started updaters are copied
        StartProgram();
        previousLauncher = updater::SetLauncher([this](const QString& program) {
            started << program;
            return true;
        });
    }
    // The launcher and the download hooks capture this fixture, so they are taken out while it
    // still exists. Left in place, an update click in a later test would call into a destroyed
    // object.
    void TearDown() override
    {
        updater::SetLauncher(previousLauncher);
        Exchange() = ExchangeEntry();
        ProgramUnderTest::TearDown();
        qputenv("TMPDIR", oldTmp);
    }

    // Looks the button up by key and calls the handler directly, without a mouse event, so it
    // works from inside a running hook too.
    void click(const QString& key)
    {
        frmMain& main = Forms::Get<frmMain>();
        main.Toolbar1_ButtonClick(main.Toolbar1.Buttons()(key));
    }

    // An updater in the update folder, signed with a key the settings pin.
    QString signedUpdater()
    {
        const UpdaterKey key;
        key.Pin();
        const QByteArray program("#!/bin/sh\nexit 0\n");
        // The manifest describes exactly these program bytes, so other bytes under the same name
        // no longer match it. It is kept with its signature for downloadGives to pick up.
        const updater::SignedManifest m =
            key.SignManifest(UpdaterManifest(program, QStringLiteral("corvale-update.bin"), QStringLiteral("2.4.1")));
        manifest = m.text;
        signature = m.signature;
        return place(program);
    }

    // Uses the same path every time, so each call replaces the file of the one before. Removing it
    // first means that nothing of the old file, such as its permissions, carries over. The bytes
    // are flushed when f is destroyed on return, before the caller uses the path.
    QString place(const QByteArray& bytes)
    {
        const QString path = GetUpdateFolder() + QStringLiteral("/corvale-update.bin");
        QFile::remove(path);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

    // The download window's Update as the hand-off sees it.
    void downloadGives(bool result, const QString& path)
    {
        // Manifest and signature are captured by value: changing the fields afterwards does not
        // alter what this hook hands over.
        Exchange().downloadUpdate = [this, result, path, m = manifest, sig = signature] {
            ++downloads;
            gUpdaterPath = path;
            gUpdaterManifest = m;
            gUpdaterSignature = sig;
            gUpdaterVersion = QStringLiteral("2.4.1");
            return result;
        };
    }

    TempFolder scratch;
    QByteArray oldTmp;
    QByteArray manifest;   // of the last signed updater
    QByteArray signature;
    // Paths passed to the launcher, in order; empty means that nothing was started.
    QStringList started;
    int downloads = 0;
    updater::Launcher previousLauncher;
};

TEST_F(ToolbarTest, FourteenButtonsWithTheirPicturesAndTips)
{
    const struct {
        const char* key;
        const char* caption;
        const char* picture;
        const char* tip;
    } expected[] = {
        {"addcd", "Add", "addcd", "Add a cd-title"},
        {"modifycd", "Modify", "modifycd", "Modify information about the selected cd-title"},
        {"deletecd", "Delete", "deletecd", "Delete the selected cd-title"},
        {"", "", "", ""},
        {"maintenance", "Database", "structure", "Change lookup lists / structure"},
        {"search", "Search", "search", "Search for one or more cd-titles"},
        {"", "", "", ""},
        {"import", "Import", "import", "Import cd-titles from a program or file"},
        {"export", "Export", "export", "Export cd-titles to a program, HTML or the clipboard"},
        {"", "", "", ""},
        {"help", "Help", "help", "Help about how to use Corvale"},
        {"update", "Update", "update", "Check for an update through the internet"},
        {"", "", "", ""},
        {"quit", "Quit", "quit", "Quit Corvale"},
    };
    Buttons& buttons = Forms::Get<frmMain>().Toolbar1.Buttons();
    ASSERT_EQ(buttons.Count(), 14);
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i + 1);
        // Buttons count from 1 and the table from 0, so expected[4], "maintenance", is button 5.
        // An empty key in the table stands for a separator.
        const Button& b = buttons(i + 1);
        const bool separator = !*expected[i].key;
        EXPECT_EQ(b.Style(), separator ? tbrSeparator : tbrDefault);
        EXPECT_EQ(b.Key(), QString::fromLatin1(expected[i].key));
        EXPECT_EQ(b.Caption(), QString::fromLatin1(expected[i].caption));
        EXPECT_EQ(b.Image().toString(), QString::fromLatin1(expected[i].picture));
        EXPECT_EQ(b.ToolTipText(), QString::fromLatin1(expected[i].tip));
    }
}

TEST_F(ToolbarTest, AKeyTheDispatcherDoesNotKnowIsAnInvalidOption)
{
    frmMain& main = Forms::Get<frmMain>();
    Button& odd = main.Toolbar1.Buttons().Add(0, QStringLiteral("unknown"), QStringLiteral("?"));
    boxes.answer(vbOK);
    main.Toolbar1_ButtonClick(odd);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("Invalid option!"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Coolbar"));
    EXPECT_EQ(boxes.last().icon, vbCritical);
}

TEST_F(ToolbarTest, SearchImportExportAndQuit)
{
    click(QStringLiteral("search"));
    ASSERT_TRUE(Forms::IsLoaded<frmFind>());
    EXPECT_TRUE(Forms::Get<frmFind>().Visible());

    int imports = 0;
    int exports = 0;
    Exchange().showImport = [&] { ++imports; };
    Exchange().showExport = [&] { ++exports; };
    // Each hook is called once, and the counters are locals captured by reference, so import and
    // export may be clicked only within this test.
    click(QStringLiteral("import"));
    click(QStringLiteral("export"));
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(exports, 1);

    frmMain& main = Forms::Get<frmMain>();
    main.SetMousePointer(vbHourglass);
    click(QStringLiteral("quit"));
    EXPECT_TRUE(Forms::IsLoaded<frmMain>());  // busy: refused without a word
    EXPECT_EQ(boxes.count(), 0);

    main.SetMousePointer(vbArrow);
    gAbortStartup = true;  // the exit itself is the shut-down test's
    click(QStringLiteral("quit"));
    EXPECT_FALSE(Forms::IsLoaded<frmMain>());
    // Quitting also unloads the search window opened at the start of the test.
    EXPECT_FALSE(Forms::IsLoaded<frmFind>());
}

TEST_F(ToolbarTest, AVerifiedUpdaterIsStartedAndTheProgramCloses)
{
    downloadGives(true, signedUpdater());
    // Set as in the quit test, because a started updater closes the program too.
    gAbortStartup = true;
    click(QStringLiteral("update"));
    EXPECT_EQ(started.size(), 1);
    EXPECT_FALSE(gUpdateInProgress);
    EXPECT_FALSE(Forms::IsLoaded<frmMain>());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ToolbarTest, AnUpdaterThatCannotBeTrustedIsNeverStarted)
{
    const QString good = signedUpdater();
    QFile f(good);
    f.open(QIODevice::ReadOnly);
    QByteArray forged = f.readAll();
    f.close();
    // Index 3 is the b of "#!/bin/sh", giving "#!/Xin/sh". The length stays the same, so only a
    // check of the content can tell the files apart.
    forged[3] = 'X';

    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"missing", GetUpdateFolder() + QStringLiteral("/gone.bin")},
        {"unsigned", {}},
        {"forged", {}},
        {"outside the update folder", app.file(QStringLiteral("corvale-update.bin"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString path = c.path;
        // The unsigned case empties the field just long enough for downloadGives to copy it. It is
        // put back afterwards, so the later cases again come with a signed manifest.
        const QByteArray signedManifest = manifest;
        if (QLatin1String(c.what) == QLatin1String("unsigned")) {
            path = place(QByteArray("#!/bin/sh\nexit 0\n"));
            manifest.clear();  // the server published none
        }
        if (QLatin1String(c.what) == QLatin1String("forged"))
            path = place(forged);
        if (QLatin1String(c.what) == QLatin1String("outside the update folder"))
            QFile::copy(good, path);
        downloadGives(true, path);
        manifest = signedManifest;
        boxes.answer(vbOK);
        click(QStringLiteral("update"));
        // The script belongs to the fixture and serves all the cases, so the checks look at the
        // last box and not at an exact count.
        ASSERT_GT(boxes.count(), 0);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Auto-Update"));
        EXPECT_EQ(boxes.last().icon, vbExclamation);
        EXPECT_EQ(boxes.last().prompt, kAutoUpdateText);
        EXPECT_FALSE(gUpdateInProgress);
        EXPECT_TRUE(Forms::IsLoaded<frmMain>());
    }
    EXPECT_TRUE(started.isEmpty());
}

// A download that reports false ends the update quietly. The count of 1 shows that the hook was
// reached, so the silence is not that of a click that did nothing.
TEST_F(ToolbarTest, NothingHappensWhenTheDownloadFindsNothing)
{
    downloadGives(false, QString());
    click(QStringLiteral("update"));
    EXPECT_EQ(downloads, 1);
    EXPECT_FALSE(gUpdateInProgress);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(ToolbarTest, ASecondUpdateClickWhileTheFirstRunsIsIgnored)
{
    // The download lets the event loop run, so the button can be clicked again meanwhile.
    Exchange().downloadUpdate = [this] {
        // Clicks again from inside the first update. The flag is already set before the hook is
        // called, and that is what stops the second click; without it the hook would call itself
        // without end.
        ++downloads;
        EXPECT_TRUE(gUpdateInProgress);
        click(QStringLiteral("update"));
        return false;
    };
    click(QStringLiteral("update"));
    EXPECT_EQ(downloads, 1);
    EXPECT_FALSE(gUpdateInProgress);
}

} // namespace
