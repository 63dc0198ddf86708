/*
 * Drives the export window as a user would and judges it by its message boxes, the clipboard, the
 * files made and whether the window is still loaded. SetUp hands extra titles to the fixture,
 * which writes them into the catalogue before the program starts. A test then picks a folder of
 * the tree, sets destination, fields and scope, and presses OK. Answers to boxes and save dialogs
 * are queued before OK is pressed, because these are modal and are met during the press. A
 * completed export closes the window, so the next call of window() opens it anew.
 */
#include "export_test_fixture.h"

#include "core/exchange_entry.h"
#include "platform/forms/app.h"
#include "platform/runtime/strings.h"

#include <QTimer>

namespace {

using exporttest::ExportTest;

// The " Title       " lines of the clipboard report: the titles exported.
QStringList clipboardTitles()
{
    QStringList titles;
    // The label is 13 characters wide, the leading blank included, so mid(13) leaves the bare
    // title. The result is sorted, which means the expected lists must be alphabetical and the
    // report's own order is not tested.
    for (const QString& line : Clipboard::GetText().split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String(" Title       ")))
            titles << line.mid(13);
    titles.sort();
    return titles;
}

class ExportWindowTest : public ExportTest {
protected:
    void SetUp() override
    {
        // A title whose vendor belongs to another platform than its own.
        prepareCatalog = [](dao::Database& db) {
            db.Execute(QStringLiteral(
                "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, "
                "iddevicetype, rating) VALUES (4, 'Stray Vendor', 1, 2, 1, 1, 1, 1, 1, 10)"));
            // A platform whose id is beyond 16 bits, with one title.
            const char* far[] = {
                "INSERT INTO platform (idplatform, nmplatform, visible) VALUES (40000, 'Far', 1)",
                "INSERT INTO type (idtype, nmtype, idplatform) VALUES (40001, 'Far Type', 40000)",
                "INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (40002, 'Far Kind', 40001)",
                "INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (40003, 'Far Maker', 40000)",
                ("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, "
                 "iddevicetype, rating) VALUES (40004, 'Far Title', 1, 40003, 40000, 40001, 40002, 1, 1, 10)"),
            };
            // The ids from 40000 up exceed 32767, the largest signed 16-bit number: squeezed into
            // 16 bits, 40000 would turn into -25536 and the folder would find nothing.
            for (const char* statement : far)
                db.Execute(QString::fromLatin1(statement));
        };
        // The base class runs prepareCatalog while it writes the catalogue, so the function has to
        // be set before this call.
        ExportTest::SetUp();
    }
    // Exports the titles of a scope to the clipboard, titles only, no summary.
    void exportToClipboard(int scope)
    {
        onlyDestination(1);
        onlyFields({1});
        // With the summary off a successful export shows no box, so the tests can count just the
        // boxes they are after.
        window().Check2(2).SetValue(vbUnchecked);
        window().Option1(scope).SetValue(true);
        // A known text beforehand shows whether the export has replaced the clipboard or left it
        // alone.
        Clipboard::SetText(QStringLiteral("before"));
        pressOK();
    }
};

TEST_F(ExportWindowTest, OpensWithTheDesignChoicesAndTheFirstTabInFront)
{
    frmExport& f = window();
    EXPECT_EQ(f.Caption(), "Export titles from Corvale");
    EXPECT_TRUE(f.Option1(0).Value());
    EXPECT_EQ(f.Check1(0).Value(), vbChecked);
    // A destination or scope that has nothing behind it is greyed out when the window opens.
    EXPECT_FALSE(f.Check1(3).Enabled());  // no cdplayer.ini
    EXPECT_FALSE(f.Check1(4).Enabled());  // no Deluxe CD Player data source
    EXPECT_FALSE(f.Option1(3).Enabled()); // no stored search
    // In a caption a single ampersand marks the access key, so a visible one has to be doubled.
    EXPECT_EQ(f.Check3(4).Caption(), "Specific (r&&b, flight-sim, add-on, adventure, rpg, etc. )");
    const bool ticked[10] = {false, true, true, true, true, false, false, false, true, false};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(f.Check3(i).Value() == vbChecked, ticked[i]) << i;
    EXPECT_EQ(f.TabStrip1.SelectedItem()->Index(), 1);
    EXPECT_EQ(f.TabStrip1.Tabs()(3).ToolTipText(), "What kind of information do you want to export?");

    // Clicking a tab brings its frame in front of the others.
    f.TabStrip1.SetSelectedItem(&f.TabStrip1.Tabs()(3));
    // Qt keeps sibling widgets in stacking order in the parent's child list, the last one in
    // front, so a higher index means nearer to the user.
    const QObjectList stack = f.FrameTab(2).widget()->parentWidget()->children();
    for (int i : {0, 1, 3})
        EXPECT_GT(stack.indexOf(f.FrameTab(2).widget()), stack.indexOf(f.FrameTab(i).widget())) << i;
}

TEST_F(ExportWindowTest, CdPlayerDestinationsAreOfferedOnlyWhenTheirFilesExist)
{
    WriteTextLines(GetWindowsDir() + "/cdplayer.ini", {"[CDDB]"});
    const QString key = "HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\DeluxeCD";
    CreateRegKey(key);
    SetRegValue(key, "DefaultDir", app.path());
    SetRegValue(key, "DBQ", "deluxe.mdb");
    // A stored search statement is what makes the scope for search results available.
    gSearchSQL = "Select * from title,vendor,platform,type,specific,mediatype where title.idvendor = vendor.idvendor "
                 "and title.idplatform = platform.idplatform and title.idtype = type.idtype and title.idspecific = "
                 "specific.idspecific and title.idmediatype = mediatype.idmediatype";
    {
        frmExport& f = window();
        EXPECT_TRUE(f.Check1(3).Enabled());
        EXPECT_FALSE(f.Check1(4).Enabled());  // the key is there, the file is not
        EXPECT_TRUE(f.Option1(3).Enabled());
        EXPECT_EQ(f.Check1(3).Value(), vbUnchecked);
        // The window looks for the files when it is loaded, so it must be unloaded before a new
        // file can change its choices. The block ends here too, as the reference f is of no use
        // after that.
        Forms::Unload(f);
    }
    dao::DBEngine().CreateDatabase(app.file("deluxe.mdb"))->Close();
    EXPECT_TRUE(window().Check1(4).Enabled());
    EXPECT_EQ(window().DeluxeDbPath(), app.file("deluxe.mdb"));
}

TEST_F(ExportWindowTest, RefusesToRunWithoutADestinationOrWithoutFields)
{
    // No index equals -1, so this unticks every destination.
    onlyDestination(-1);
    boxes.answer(vbOK);
    pressOK();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, "Please select where you want to want to export your cd-titles to.");
    EXPECT_EQ(boxes.last().title, "No destination given for export");
    EXPECT_EQ(boxes.last().icon, vbCritical);
    EXPECT_TRUE(Forms::IsLoaded<frmExport>());

    onlyDestination(1);
    onlyFields({});
    boxes.answer(vbOK);
    pressOK();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().prompt, "You want to export cd-titles, but didn't select any fields.\r\n\r\n"
                                   "Please correct this before continuing.");
    EXPECT_EQ(boxes.last().title, "Fields");
    EXPECT_TRUE(Forms::IsLoaded<frmExport>());

    // the fields concern only the page and the clipboard: the TAB file runs
    onlyDestination(2);
    // Without the summary a successful run adds no box, and the count stays at the two refusals
    // from above.
    window().Check2(2).SetValue(vbUnchecked);
    answerSaves({"titles.txt"});
    pressOK();
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_TRUE(FileExists(app.file("titles.txt")));
    EXPECT_FALSE(Forms::IsLoaded<frmExport>());
}

TEST_F(ExportWindowTest, EmptySearchFolderGivesOneMessagePerDestinationAndStaysOpen)
{
    // No search has been run, so this folder holds no titles.
    SelectFolder("search");
    window().Check1(1).SetValue(vbChecked);
    window().Check1(2).SetValue(vbChecked);
    // Three answers, since the page destination is ticked from the start and two more were added.
    boxes.answer(vbOK).answer(vbOK).answer(vbOK);
    pressOK();
    ASSERT_EQ(boxes.count(), 3);
    const char* titles[3] = {"Exporting titles to file", "Exporting titles to clipboard",
                             "Exporting titles to TAB-delimited file"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes.boxes()[i].prompt, "No titles to export.");
        EXPECT_EQ(boxes.boxes()[i].title, titles[i]);
        EXPECT_EQ(boxes.boxes()[i].icon, vbExclamation);
    }
    EXPECT_TRUE(Forms::IsLoaded<frmExport>());
    // The empty set is noticed before a file name is asked for.
    EXPECT_TRUE(dialogTitles.isEmpty());
}

TEST_F(ExportWindowTest, ScopeAndFolderChooseTheTitles)
{
    struct Case {
        const char* folder;
        int scope;
        QStringList titles;
    };
    const QStringList opera = {"A Night at the Opera"};
    // Scope 0 takes the selected folder, 1 the whole platform around it and 2 the entire
    // catalogue. Folder keys name the platform and then the type: key1key1 holds the opera alone,
    // while scope 1 on it adds the other audio title. The stray title appears only under scope 2,
    // since its vendor does not belong to its platform.
    const Case cases[] = {
        {"root", 0, {"A Night at the Opera", "Disk Tools", "Far Title", "Rock 'n' Roll Forever"}},
        {"root", 2, {"A Night at the Opera", "Disk Tools", "Far Title", "Rock 'n' Roll Forever", "Stray Vendor"}},
        {"key40000", 0, {"Far Title"}},
        {"key40000key40001", 1, {"Far Title"}},
        {"key1", 0, {"A Night at the Opera", "Rock 'n' Roll Forever"}},
        {"key1key1", 0, opera},
        {"key1key1", 1, {"A Night at the Opera", "Rock 'n' Roll Forever"}},
        {"key2", 1, {"Disk Tools"}},
    };
    for (const Case& c : cases) {
        SelectFolder(c.folder);
        exportToClipboard(c.scope);
        EXPECT_EQ(clipboardTitles(), c.titles) << c.folder << " scope " << c.scope;
        EXPECT_FALSE(Forms::IsLoaded<frmExport>());
    }
}

TEST_F(ExportWindowTest, CurrentPlatformOnTheRootAsksFirst)
{
    SelectFolder("root");
    boxes.answer(vbNo);
    exportToClipboard(1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, "You selected to export one category, but you have more than one in your view.\r"
                                   "Do you want to export all categories instead?");
    EXPECT_EQ(boxes.last().buttonSet, vbYesNoCancel);
    EXPECT_EQ(boxes.last().title, "Confirm");
    // Answering No cancels the export: the clipboard keeps its text and the window stays with its
    // choices, so OK can simply be pressed again.
    EXPECT_EQ(Clipboard::GetText(), "before");
    EXPECT_TRUE(Forms::IsLoaded<frmExport>());

    boxes.answer(vbYes);
    pressOK();
    // Yes gives the same titles as scope 0 on the root, without the stray one.
    EXPECT_EQ(clipboardTitles(), QStringList({"A Night at the Opera", "Disk Tools", "Far Title", "Rock 'n' Roll Forever"}));
    EXPECT_FALSE(Forms::IsLoaded<frmExport>());
}

TEST_F(ExportWindowTest, ToolbarButtonShowsTheWindowModallyAndCancelClosesIt)
{
    bool wasModal = false;
    // The timer is set before the click because a modal window does not return until it is closed;
    // the function then runs inside the window's own event loop.
    QTimer::singleShot(0, [&] {
        // IsLoaded comes first, since window() would itself load the form and hide that the button
        // had not.
        wasModal = Forms::IsLoaded<frmExport>() && window().IsModal();
        if (Forms::IsLoaded<frmExport>())
            window().cmdCancel.Press();
    });
    frmMain& main = Forms::Get<frmMain>();
    main.Toolbar1_ButtonClick(main.Toolbar1.Buttons()("export"));
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(Forms::IsLoaded<frmExport>());
}

} // namespace
