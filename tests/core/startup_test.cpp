// Start-up as a user meets it: the main window's load on real catalogue files,
// with every message box answered through the script.

#include "support/program_harness.h"
#include "core/shared_state.h"
#include "support/catalog_fixture.h"

#include "core/catalog_db.h"
#include "core/splash_window.h"
#include "core/startup_status.h"
#include "platform/sys/files.h"
#include "platform/sys/settings.h"

#include <QFile>

namespace {

// For a file shorter than the signature, mid returns fewer bytes or none, and the comparison fails
// without reading past the end.
QByteArray Signature(const QString& path)
{
    return fixture::FileBytes(path).mid(4, 15);
}

// Records the status texts of the start-up in order, so tests can check which steps ran and in
// what sequence.
class StartupTest : public ProgramUnderTest {
protected:
    void SetUp() override
    {
        ProgramUnderTest::SetUp();
        WriteCatalog(harness::AddCollection);
        // The sink captures this fixture, so it must not outlive it; TearDown replaces it with an
        // empty one.
        SetStartupStatusSink([this](const QString& text) { texts.append(text); });
    }
    void TearDown() override
    {
        // The splash window hands the sink back when it unloads: drop it after that.
        ProgramUnderTest::TearDown();
        SetStartupStatusSink({});
    }
    QString templatePath() const { return app.file(QStringLiteral("data.dll")); }
    // Start-up that is expected to end the program.
    void startAndFail() { Forms::Get<frmMain>(); }
    // Gives each case of a table test a new catalogue. The attributes are reset first because an
    // earlier case may have left the file read-only or hidden. Unlike SetUp, it does not add the
    // sample collection.
    void remakeCatalog(const catalog::SchemaOptions& options = {})
    {
        if (QFile::exists(CatalogPath()))
            SetAttr(CatalogPath(), vbArchive);
        QFile::remove(CatalogPath());
        fixture::MakeCatalog(CatalogPath(), fixture::TestPassword, options);
    }

    QStringList texts;
};

TEST_F(StartupTest, ANormalStartListsTheFirstPlatformAndSignsTheFileInUse)
{
    frmMain& main = StartProgram();
    EXPECT_FALSE(gAbortStartup);
    EXPECT_TRUE(main.Visible());
    EXPECT_EQ(Signature(CatalogPath()), QByteArray("Standard Jet DB"));
    EXPECT_EQ(GetAttr(CatalogPath()), vbArchive);
    EXPECT_EQ(gSelectedIndex, 2);
    EXPECT_EQ(main.MousePointer(), vbArrow);
    // The whole list is compared, so an extra, missing or reordered step fails. "Initializing
    // database" is absent because the catalogue already exists.
    EXPECT_EQ(texts, (QStringList{"Initializing popup-menus", "Initializing button-bar", "Connecting to database",
                                  "Opening database", "Setting up treeview", "Reading CD-titles",
                                  "Brings you only the best"}));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // The splash window goes by itself after its 2.5 seconds.
    ASSERT_TRUE(Forms::IsLoaded<frmSplash>());
    // The splash window is still up when start-up returns, and its running timer is what will
    // close it.
    EXPECT_TRUE(Forms::Get<frmSplash>().Timer1.Enabled());
    EXPECT_EQ(Forms::Get<frmSplash>().lblStatus.Caption(), QStringLiteral("Brings you only the best"));
}

TEST_F(StartupTest, AMissingCatalogueIsInstalledFromTheTemplate)
{
    // Renaming does two things at once: the catalogue disappears from its place and a valid
    // template appears.
    QFile::rename(CatalogPath(), templatePath());
    StartProgram();
    EXPECT_FALSE(gAbortStartup);
    EXPECT_TRUE(texts.contains(QStringLiteral("Initializing database")));
    EXPECT_EQ(Signature(CatalogPath()), QByteArray("Standard Jet DB"));
    // The template must be copied, not moved, so that it can serve again.
    EXPECT_TRUE(QFile::exists(templatePath()));
}

TEST_F(StartupTest, MissingTemplateAndCatalogueEndWithOneBox)
{
    // With the catalogue gone, start-up turns to the template, and the box must name the
    // template's path as the missing file.
    QFile::remove(CatalogPath());
    boxes.answer(vbOK);
    startAndFail();
    ASSERT_EQ(boxes.boxes().size(), 1);
    const DialogRecord& box = boxes.last();
    EXPECT_EQ(box.title, QStringLiteral("Unable to initialize Corvale Database."));
    EXPECT_EQ(box.prompt, QStringLiteral("Database could not be installed, because the file ") + templatePath()
                              + QStringLiteral(" is missing."));
    EXPECT_EQ(box.icon, vbCritical);
    EXPECT_TRUE(gAbortStartup);
    EXPECT_FALSE(Forms::IsLoaded<frmMain>());
    EXPECT_FALSE(Forms::IsLoaded<frmSplash>());
    // The failed installation must not leave a partial or empty catalogue behind.
    EXPECT_FALSE(QFile::exists(CatalogPath()));
}

// Files that cannot be opened: the engine's text in a plain box, then the
// "Unable to load" box; the program ends and the file keeps what it had.
TEST_F(StartupTest, AFileThatCannotBeOpenedShowsTwoBoxesAndLosesNothing)
{
    // Each case damages the file or the password in its own way and then expects the same two
    // boxes. An empty engineText means that the wording of the first box is not checked.
    struct Case {
        const char* name;
        std::function<void(const QString& path)> spoil;
        QString engineText;
        QByteArray signatureAfter;  // empty: the file's bytes stay exactly as they were
    };
    const Case cases[] = {
        {"wrong password", [](const QString&) { settings::SetValue("DatabasePassword", "not-the-password"); },
         QStringLiteral("Not a valid password."), QByteArray("Standard Jet DB")},
        {"not a catalogue",
         [](const QString& path) {
             QFile f(path);
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write(QByteArray(8192, 'x'));
         },
         QString(), QByteArray()},
        {"truncated",
         [](const QString& path) {
             QFile f(path);
             f.open(QIODevice::ReadWrite);
             // The cut at 4200 bytes lies far beyond the signature, which ends at byte 19, so the
             // signature can still be read and compared afterwards.
             f.resize(4200);
         },
         QString(), QByteArray("Standard Jet DB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // State left by the previous case has to go first: its aborted start, and the wrong
        // password, which would otherwise spoil the cases that follow.
        ResetSharedState();
        settings::Reset("DatabasePassword");
        remakeCatalog();
        c.spoil(CatalogPath());
        // Taken after the damage, so it holds the damaged file that start-up must leave as it is.
        const QByteArray before = fixture::FileBytes(CatalogPath());
        DialogScript script;
        script.answer(vbOK).answer(vbOK);

        startAndFail();

        ASSERT_EQ(script.boxes().size(), 2);
        const DialogRecord& first = script.boxes()[0];
        EXPECT_EQ(first.buttons, vbOKOnly);
        EXPECT_EQ(first.title, QStringLiteral("Corvale"));
        if (!c.engineText.isEmpty()) {
            EXPECT_EQ(first.prompt, c.engineText);
        }
        const DialogRecord& second = script.boxes()[1];
        EXPECT_EQ(second.icon, vbCritical);
        EXPECT_EQ(second.prompt, QStringLiteral("Unable to load Corvale!. The database ") + CatalogPath()
                                     + QStringLiteral(" might be inappropriate for this version or is corrupted.\r\n"
                                                      "Please see the support-section on ")
                                     + settings::MakerWebsite() + QStringLiteral(" for troubleshooting."));
        EXPECT_TRUE(gAbortStartup);
        EXPECT_FALSE(Forms::IsLoaded<frmMain>());
        // Only the case without a signature demands identical bytes. For the others the signature
        // is compared and the rest of the file is left open.
        if (c.signatureAfter.isEmpty()) {
            EXPECT_EQ(fixture::FileBytes(CatalogPath()), before);
        } else {
            EXPECT_EQ(Signature(CatalogPath()), c.signatureAfter);
        }
        // No compaction file may remain, as a damaged file must not go through the shutdown's
        // compaction.
        EXPECT_FALSE(QFile::exists(CompactionPath()));
    }
}

// A read-only or hidden catalogue: one question; Yes makes it usable, No ends
// start-up with the file left as it was.
TEST_F(StartupTest, AnInaccessibleCatalogueAsksOnce)
{
    // The failure text also decides the flow: when it is set, a second box is expected and
    // start-up must abort.
    struct Case {
        const char* name;
        int attributes;
        int answer;
        QString failure;  // empty: start-up goes on
    };
    const Case cases[] = {
        {"read-only, Yes", vbReadOnly, vbYes, QString()},
        {"hidden and read-only, Yes", vbReadOnly | vbHidden, vbYes, QString()},
        {"read-only, No", vbReadOnly, vbNo, QStringLiteral(" since it is read-only.")},
        {"hidden, Cancel", vbHidden, vbCancel, QStringLiteral(" since it is hidden.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSharedState();
        remakeCatalog();
        SetAttr(CatalogPath(), c.attributes);
        DialogScript script;
        script.answer(c.answer);
        // The second answer is scripted only where a failure box follows.
        if (!c.failure.isEmpty())
            script.answer(vbOK);

        Forms::Get<frmMain>();

        ASSERT_GE(script.boxes().size(), 1);
        const DialogRecord& question = script.boxes()[0];
        EXPECT_EQ(question.prompt, QStringLiteral("Corvale cannot access the database in its current state. Do you "
                                                  "want Corvale to make it accessible?"));
        EXPECT_EQ(question.title, QStringLiteral("Unable to access database"));
        EXPECT_EQ(question.buttons, vbYesNoCancel | vbQuestion);
        if (c.failure.isEmpty()) {
            EXPECT_EQ(script.boxes().size(), 1);
            EXPECT_FALSE(gAbortStartup);
            // Yes must clear every blocking attribute together: the file that was both hidden and
            // read-only also ends with vbArchive alone.
            EXPECT_EQ(GetAttr(CatalogPath()), vbArchive);
        } else {
            ASSERT_EQ(script.boxes().size(), 2);
            EXPECT_EQ(script.boxes()[1].title, QStringLiteral("Unable to initialize Corvale Database."));
            EXPECT_EQ(script.boxes()[1].prompt,
                      QStringLiteral("Unable to open the database ") + CatalogPath() + c.failure);
            EXPECT_TRUE(gAbortStartup);
            // After No or Cancel the attributes must be exactly those set above.
            EXPECT_EQ(GetAttr(CatalogPath()), c.attributes);
        }
        // The file is left uncompacted for the next case.
        harness::CloseWindows();
    }
}

TEST_F(StartupTest, AShortLabelColumnIsWidenedOnce)
{
    catalog::SchemaOptions narrow;
    // Narrower than the 32 characters the program wants, which sets off the structure update.
    narrow.labelSize = 20;
    remakeCatalog(narrow);
    StartProgram();
    EXPECT_FALSE(gAbortStartup);
    // The limit still shows the old size in the run that widens the column, although the column
    // itself is 32 wide by the end.
    EXPECT_EQ(gMaxLenLabel, 20);
    const int reading = texts.indexOf(QStringLiteral("Reading CD-titles"));
    const int updating = texts.indexOf(QStringLiteral("Updating Database to new structure"));
    ASSERT_GE(updating, 0);
    // The update must come directly after the reading step: in a normal start that step is at
    // index 5, so the update belongs at 6.
    EXPECT_EQ(updating, reading + 1);
    EXPECT_EQ(texts.last(), QStringLiteral("Brings you only the best"));
    // Asks through the program's own open connection, so the new size is seen while the catalogue
    // is in use.
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select label from title"));
    EXPECT_EQ(rs->Fields(QStringLiteral("label")).Size(), 32);
}

} // namespace
