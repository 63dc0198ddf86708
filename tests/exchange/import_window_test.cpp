/*
 * Drives the import window with scripted message boxes against a test database: which sources it
 * offers at load, how the list of kinds follows the chosen type, what OK refuses, and how it
 * closes. Sources and types are read when the window loads, so a test changes files, registry
 * values or tables before it calls window(), and unloads an earlier window first. The FindOrAdd
 * lookups are called directly on the window and their ids checked against the tables. The closing
 * test runs a whole import while a timer tries to shut the window.
 */
#include "import_fixture.h"

#include "core/exchange_entry.h"
#include "exchange/export_window.h"
#include "platform/sys/files.h"
#include "platform/sys/registry.h"
#include "platform/sys/settings.h"

#include <QDir>
#include <QTimer>

namespace {

using importtest::ImportTest;

// ODBC keeps a user's data sources under this key. The values DefaultDir and DBQ below it locate
// the player's database.
const QString kDeluxeKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\DeluxeCD");

// The first window finds neither player's file, so both boxes are off and disabled. The third box,
// for a tab delimited file, needs nothing on disk at load and starts checked.
TEST_F(ImportTest, SourcesWithoutTheirFilesAreDisabledAtLoad)
{
    frmImport& w = window();
    EXPECT_EQ(w.Check1(0).Value(), vbUnchecked);
    EXPECT_FALSE(w.Check1(0).Enabled());
    EXPECT_EQ(w.Check1(1).Value(), vbUnchecked);
    EXPECT_FALSE(w.Check1(1).Enabled());
    EXPECT_EQ(w.Check1(2).Value(), vbChecked);
    EXPECT_TRUE(w.Check1(2).Enabled());
    Forms::Unload(w);

    // the registry names a file that does not exist
    CreateRegKey(kDeluxeKey);
    // Together the two values name deluxe.cdb in the sources folder, which is not there yet, so a
    // registry entry without its file leaves the box disabled.
    SetRegValue(kDeluxeKey, "DefaultDir", sources.path());
    SetRegValue(kDeluxeKey, "DBQ", "deluxe.cdb");
    EXPECT_FALSE(window().Check1(1).Enabled());
    Forms::Unload<frmImport>();

    const QString ini = GetWindowsDir() + "/cdplayer.ini";
    writeFile("x", "");
    QFile::copy(sources.file("x"), ini);
    // The registry values from above are still in place, so creating the file they name is enough
    // to enable the second box.
    dao::DBEngine().CreateDatabase(sources.file("deluxe.cdb"))->Close();
    frmImport& again = window();
    EXPECT_TRUE(again.Check1(0).Enabled());
    EXPECT_EQ(again.Check1(0).Value(), vbChecked);
    EXPECT_TRUE(again.Check1(1).Enabled());
    EXPECT_EQ(again.Check1(1).Value(), vbChecked);
    EXPECT_EQ(again.DeluxeDbPath(), sources.file("deluxe.cdb"));
}

// Both exchange windows find the players' files the same way.
TEST_F(ImportTest, BothWindowsFindThePlayersFilesAlike)
{
    const QString ini = GetWindowsDir() + "/cdplayer.ini";
    // Loads both windows in turn, compares what they found and hands the import window's result
    // back for the caller to check. Each window is unloaded again, so the next call looks at the
    // files and the registry afresh. The export window has the same two sources at indexes 3 and 4
    // instead of 0 and 1.
    const auto offered = [&](bool& iniOffered, bool& deluxeOffered, QString& deluxePath) {
        frmImport& in = window();
        const bool inIni = in.Check1(0).Enabled(), inDeluxe = in.Check1(1).Enabled();
        const QString inPath = in.DeluxeDbPath();
        Forms::Unload(in);
        frmExport& out = Forms::Get<frmExport>();
        EXPECT_EQ(out.Check1(3).Enabled(), inIni);
        EXPECT_EQ(out.Check1(4).Enabled(), inDeluxe);
        EXPECT_EQ(out.DeluxeDbPath(), inPath);
        Forms::Unload(out);
        iniOffered = inIni;
        deluxeOffered = inDeluxe;
        deluxePath = inPath;
    };

    // cdplayer.ini: an existing regular file, whatever its attributes
    QDir().mkpath(ini);
    bool iniOn = true, deluxeOn = true;
    QString path;
    offered(iniOn, deluxeOn, path);
    EXPECT_FALSE(iniOn);   // a folder of that name
    // The folder has to go first, because a file of the same name cannot be opened for writing
    // while it exists.
    QDir().rmdir(ini);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A hidden file still counts as present. The attribute is taken off again once the windows
    // have been compared.
    SetAttr(ini, vbHidden);
    offered(iniOn, deluxeOn, path);
    EXPECT_TRUE(iniOn);
    SetAttr(ini, vbNormal);

    // the Deluxe database: DBQ alone when absolute, else joined onto DefaultDir
    const QString errFolder = sources.file("Errata");
    QDir().mkpath(errFolder);
    dao::DBEngine().CreateDatabase(errFolder + "/deluxe.cdb")->Close();
    dao::DBEngine().CreateDatabase(sources.file("deluxe.cdb"))->Close();
    // path is what DeluxeDbPath() should return and offered whether the box is enabled; the two
    // can differ. A missing file still gives its joined path but no offer, while a missing DBQ, or
    // a relative DBQ without DefaultDir, gives an empty path. Names that begin with "Err" or read
    // "Error" are ordinary text.
    const struct {
        const char* name;
        QVariant defaultDir;   // invalid: not in the store
        QVariant dbq;
        QString path;
        bool offered;
    } cases[] = {
        {"joined", sources.path(), "deluxe.cdb", sources.file("deluxe.cdb"), true},
        {"folder beginning with Err", errFolder, "deluxe.cdb", errFolder + "/deluxe.cdb", true},
        {"absolute DBQ", "/nowhere", errFolder + "/deluxe.cdb", errFolder + "/deluxe.cdb", true},
        {"absolute DBQ alone", QVariant(), sources.file("deluxe.cdb"), sources.file("deluxe.cdb"), true},
        {"no DefaultDir", QVariant(), "deluxe.cdb", "", false},
        {"no DBQ", sources.path(), QVariant(), "", false},
        {"missing file", sources.path(), "other.cdb", sources.file("other.cdb"), false},
        {"DBQ the text Error", sources.path(), "Error", sources.file("Error"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the whole store drops the values of the case before, so an invalid QVariant
        // really stands for a value that is absent.
        QFile::remove(settings::RegistryStore());
        CreateRegKey(kDeluxeKey);
        if (c.defaultDir.isValid())
            SetRegValue(kDeluxeKey, "DefaultDir", c.defaultDir.toString());
        if (c.dbq.isValid())
            SetRegValue(kDeluxeKey, "DBQ", c.dbq.toString());
        offered(iniOn, deluxeOn, path);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(deluxeOn, c.offered);
    }
}

TEST_F(ImportTest, DefaultTypesAreAudioTypesWithSpecificKinds)
{
    // Type 7 gets no kinds and so must stay out of the list. Kind 8 goes to Rock, type 1, which
    // then has two kinds.
    gDatabase->Execute("INSERT INTO type (idtype, nmtype, idplatform) VALUES (7, 'Empty type', 1)");
    gDatabase->Execute("INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (8, 'Glam', 1)");
    frmImport& w = window();
    QStringList types;
    for (int i = 0; i < w.cmbDefType.ListCount(); ++i)
        types << w.cmbDefType.List(i);
    // Sorted here because the test fixes which types are listed, not their order.
    types.sort();
    // once each (Rock's kinds are not next to each other), no "Tools" of
    // platform 2, no type without kinds
    EXPECT_EQ(types, (QStringList{"Pop", "Rock"}));
    EXPECT_FALSE(w.cmbDefSpecific.Enabled());
    // The back colour changes together with Enabled, so both are checked before and after a type
    // is chosen.
    EXPECT_EQ(w.cmbDefSpecific.BackColor(), 0x80000013u);

    w.cmbDefType.SetText("Rock");
    EXPECT_TRUE(w.cmbDefSpecific.Enabled());
    EXPECT_EQ(w.cmbDefSpecific.BackColor(), 0x80000005u);
    ASSERT_EQ(w.cmbDefSpecific.ListCount(), 2);
    EXPECT_EQ(w.cmbDefSpecific.List(0), "Classic Rock");   // by name
    EXPECT_EQ(w.cmbDefSpecific.List(1), "Glam");
    // ItemData carries the idspecific of the row, here the 8 inserted above.
    EXPECT_EQ(w.cmbDefSpecific.ItemData(1), 8);

    // choosing the current type again keeps the chosen kind
    w.cmbDefSpecific.SetListIndex(1);
    w.cmbDefType.SetText("Rock");
    EXPECT_EQ(w.cmbDefSpecific.ListIndex(), 1);
}

TEST_F(ImportTest, DefaultTypesWithLargeIdsListTheirKinds)
{
    // The ids lie just below the 16-bit limit of 32767, above it, and just below the 32-bit limit
    // of 2147483647, so an id cut to a narrower type would show. Type and kind share one id, which
    // lets both the name and the ItemData be checked from it.
    for (const int32_t id : {32765, 40000, 2147483000}) {
        gDatabase->Execute(QString("INSERT INTO type (idtype, nmtype, idplatform) VALUES (%1, 'Type %1', 1)").arg(id));
        gDatabase->Execute(
            QString("INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (%1, 'Kind %1', %1)").arg(id));
    }
    frmImport& w = window();
    // 32765 comes round again at the end, to show that its kind returns after other types have
    // filled the list.
    for (const int32_t id : {32765, 40000, 2147483000, 32765}) {
        SCOPED_TRACE(id);
        w.cmbDefType.SetText(QString("Type %1").arg(id));
        ASSERT_TRUE(w.cmbDefSpecific.Enabled());
        ASSERT_EQ(w.cmbDefSpecific.ListCount(), 1);
        EXPECT_EQ(w.cmbDefSpecific.List(0), QString("Kind %1").arg(id));
        EXPECT_EQ(w.cmbDefSpecific.ItemData(0), id);
    }
}

TEST_F(ImportTest, OkRefusesWhatCannotRunAndStaysOpen)
{
    struct Case {
        bool ini, deluxe, tab;
        const char* type;
        const char* prompt;
        const char* title;
    };
    // Each case gets past the check that stopped the one before: no source, then a source without
    // a type, then a type without a kind. A null type leaves the type list untouched.
    const Case cases[] = {
        {false, false, false, nullptr, "You should at least select one program or file to import cd's from",
         "Select a program"},
        {true, false, true, nullptr, "Please select a default type when importing CD-titles", "Select a type first"},
        {false, true, false, "Rock", "Please select a default specific item when importing CD-titles",
         "Select a specific item first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        frmImport& w = window();
        checkSources(c.ini, c.deluxe, c.tab);
        if (c.type)
            w.cmbDefType.SetText(c.type);
        // The answer is queued before the click, because the box is shown and answered inside
        // cmdOK_Click().
        boxes.answer(vbOK);
        w.cmdOK_Click();
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.last().prompt, c.prompt);
        EXPECT_EQ(boxes.last().title, c.title);
        EXPECT_EQ(boxes.last().icon, vbInformation);
        EXPECT_TRUE(Forms::IsLoaded<frmImport>());
        // Unloading gives the next case a window without the choices made in this one.
        Forms::Unload<frmImport>();
    }
}

TEST_F(ImportTest, OverwriteDisablesWarnButKeepsItsValue)
{
    frmImport& w = window();
    // Warn is checked first so that it has a value to keep. Overwrite then only disables it, and
    // clearing overwrite gives the earlier choice back.
    w.Check2(1).SetValue(vbChecked);
    w.Check2(0).SetValue(vbChecked);
    EXPECT_FALSE(w.Check2(1).Enabled());
    EXPECT_EQ(w.Check2(1).Value(), vbChecked);
    w.Check2(0).SetValue(vbUnchecked);
    EXPECT_TRUE(w.Check2(1).Enabled());
}

TEST_F(ImportTest, EscAndCancelClose)
{
    // 27 is the character code of Esc. It closes the window from a check box as well, not only
    // from a button.
    int esc = 27;
    window().Check1_KeyPress(2, esc);
    EXPECT_FALSE(Forms::IsLoaded<frmImport>());
    int other = 'a';
    window().cmdOK_KeyPress(other);
    EXPECT_TRUE(Forms::IsLoaded<frmImport>());
    window().cmdCancel.Press();
    EXPECT_FALSE(Forms::IsLoaded<frmImport>());
}

TEST_F(ImportTest, ImportButtonOpensTheWindowModally)
{
    // The hook is tested before the call, since an empty one cannot be called.
    ASSERT_TRUE(Exchange().showImport);
    bool sawModal = false;
    // showImport() does not return until the window closes, so the look at the window and the
    // press on Cancel are queued beforehand and run in the modal event loop.
    QTimer::singleShot(0, [&] {
        sawModal = Forms::IsLoaded<frmImport>() && Forms::Get<frmImport>().IsModal();
        Forms::Get<frmImport>().cmdCancel.Press();
    });
    Exchange().showImport();
    EXPECT_TRUE(sawModal);
    EXPECT_FALSE(Forms::IsLoaded<frmImport>());
}

TEST_F(ImportTest, LookupsFindByNameWithQuotesAndTakeTheLastRow)
{
    // The doubled quote is SQL for a single one: the stored name is Guns N' Roses.
    gDatabase->Execute("INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (20, 'Guns N'' Roses', 1)");
    gDatabase->Execute("INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (21, 'Twin', 1)");
    gDatabase->Execute("INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (22, 'twin', 1)");
    frmImport& w = window();
    dao::RecordsetPtr rs;
    int32_t id = -1;
    w.FindOrAddVendor(rs, "guns n' roses", 1, false, id);   // without regard to case
    EXPECT_EQ(id, 20);
    // Rows 21 and 22 both match when case is ignored, and the later one wins.
    w.FindOrAddVendor(rs, "Twin", 1, false, id);
    EXPECT_EQ(id, 22);
    w.FindOrAddVendor(rs, "Queen", 2, false, id);   // another platform's vendors are not looked at
    EXPECT_EQ(id, 0);
    // The quotes are part of the name. No platform is called that, so the id is 0, where a name
    // read as a condition would match rows.
    w.FindOrAddPlatform(rs, "x' or 'a'='a", false, id);
    EXPECT_EQ(id, 0);
    w.FindOrAddMediatype(rs, "cd-rom", 1, false, id);
    EXPECT_EQ(id, 1);
}

TEST_F(ImportTest, LookupsAddMissingNamesThroughTheMaintenanceRoutines)
{
    frmImport& w = window();
    dao::RecordsetPtr rs;
    int32_t platform = 0, type = 0, specific = 0;
    // The %1 must reach the table as it stands, not be taken for a QString::arg placeholder.
    w.FindOrAddPlatform(rs, "Laser %1 Disc", true, platform);
    ASSERT_GT(platform, 5);
    EXPECT_EQ(scalar(QString("select nmplatform from platform where idplatform = %1").arg(platform)).toString(),
              "Laser %1 Disc");
    EXPECT_TRUE(gTreeChanged);
    // Each new id is the parent of the next row: the platform's for the type, the type's for the
    // kind. The queries below read both links back.
    w.FindOrAddType(rs, "O'Brien's", platform, true, type);
    w.FindOrAddSpecific(rs, "Live", type, true, specific);
    EXPECT_EQ(scalar(QString("select idplatform from type where idtype = %1").arg(type)).toLong(), platform);
    EXPECT_EQ(scalar(QString("select idtype from specific where idspecific = %1").arg(specific)).toLong(), type);
    int32_t again = 0;
    // The second call finds the row that the first one added, so it returns the same id.
    w.FindOrAddType(rs, "O'Brien's", platform, true, again);
    EXPECT_EQ(again, type);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ImportTest, LookupsTrimTheNameAndPassItWhole)
{
    frmImport& w = window();
    dao::RecordsetPtr rs;
    const int32_t queen = scalar("select idvendor from vendor where nmvendor = 'Queen'").toLong();
    const int32_t pop = scalar("select idtype from type where nmtype = 'Pop'").toLong();
    const int vendors = count("vendor"), types = count("type");
    int32_t id = 0;
    w.FindOrAddVendor(rs, "  Queen  ", 1, true, id);
    EXPECT_EQ(id, queen);
    w.FindOrAddType(rs, " Pop ", 1, true, id);
    EXPECT_EQ(id, pop);
    EXPECT_EQ(count("vendor"), vendors);
    EXPECT_EQ(count("type"), types);

    // a name holding a NUL or a statement's own characters is a name like any other
    for (const QString& name : {QString("Nul") + QChar(0) + "Inside", QString("x' or 'a'='a"), QString("?")}) {
        // The first call has to add the name and the second, with spaces around it, has to find
        // that same row.
        int32_t added = 0, found = 0;
        w.FindOrAddVendor(rs, name, 1, true, added);
        ASSERT_GT(added, 0);
        w.FindOrAddVendor(rs, " " + name + " ", 1, true, found);
        EXPECT_EQ(found, added);
        dao::RecordsetPtr back = gDatabase->OpenRecordset(QString("select nmvendor from vendor where idvendor = %1").arg(added));
        EXPECT_EQ(back->Fields(0).Value().toString(), name);
    }
    // Three names were added once each; the padded lookups added nothing.
    EXPECT_EQ(count("vendor"), vendors + 3);
    EXPECT_EQ(boxes.count(), 0);
}

// OK, Cancel, Esc and closing wait while a source runs.
TEST_F(ImportTest, TheWindowStaysWhileASourceRuns)
{
    QStringList lines;
    // Forty lines keep the import busy over many timer ticks. Each names type, kind, vendor, title
    // and medium and ends in eight empty fields.
    for (int i = 0; i < 40; ++i)
        lines << QString("Audio\tRock\tClassic Rock\tQueen\tBusy %1\tCD-ROM\t\t\t\t\t\t\t\t").arg(i);
    const QString path = writeLines("busy.txt", lines);
    frmImport& w = window();
    checkSources(false, false, true);
    pickFileWhenAsked(path);
    int tries = 0;
    bool closedEarly = false;
    auto* poke = new QTimer(guard.get());
    // An interval of zero fires whenever the import lets events through, which is when a user's
    // click could arrive.
    poke->setInterval(0);
    QObject::connect(poke, &QTimer::timeout, [&] {
        // from the first line stored to the summary
        if (!Forms::IsLoaded<frmImport>() || boxes.count() > 0 || count("title where nmcd like 'Busy*'") == 0)
            return;
        ++tries;
        int esc = 27;
        // The first try is number 1, so five tries go through Cancel, Esc on OK, Esc on a check
        // box, unloading and OK, once each. That is why more than 4 tries are demanded below.
        switch (tries % 5) {
        case 0: w.cmdOK_Click(); break;
        case 1: w.cmdCancel_Click(); break;
        case 2: w.cmdOK_KeyPress(esc); break;
        case 3: w.Check1_KeyPress(0, esc); break;
        default: Forms::Unload(w); break;
        }
        closedEarly = closedEarly || !Forms::IsLoaded<frmImport>();
    });
    poke->start();
    boxes.answer(vbOK);
    w.cmdOK_Click();
    poke->stop();
    EXPECT_GT(tries, 4);
    EXPECT_FALSE(closedEarly);
    EXPECT_FALSE(Forms::IsLoaded<frmImport>());
    // A single box and exactly 40 titles also show that the OK clicks during the run started no
    // second import.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, "Tried to import 40 title(s) from TAB delimited file\r\nOf those 0 went wrong.");
    EXPECT_EQ(count("title where nmcd like 'Busy*'"), 40);
}

} // namespace
