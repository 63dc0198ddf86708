/*
 * Runs the whole program inside a test process and works it as a user would, with keys, clicks and
 * pop-up menus. SetUp gives it private folders and fresh shared state; TearDown closes the windows
 * first and then clears that state. In between, a test usually writes a catalogue, starts the
 * program, which opens that file, and acts through the helpers. The query helpers read through
 * gDatabase and so need it open. Menus and the track editor block their caller, so the steps to
 * take inside them are put on a timer beforehand, and a flag shows whether they ran.
 */
#include "support/program_harness.h"

#include "core/catalog_db.h"
#include "core/search_dialog.h"
#include "core/shared_state.h"
#include "core/startup_status.h"
#include "core/views.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/events.h"
#include "platform/win/menu_popup.h"
#include "platform/win/single_instance.h"
#include "support/catalog_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

namespace {

// The runtime folder of this test program (the single-instance lock lives
// there), private to it as the system's own is to a user.
void UsePrivateRuntimeFolder()
{
    // Static, so one folder serves all tests of the process and is removed at its exit; the
    // initialiser of made runs its steps once.
    static QTemporaryDir home;
    static const bool made = [] {
        // The XDG rules want a runtime folder that is open to its owner alone, and Qt checks this
        // before using it.
        QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
        return true;
    }();
    (void)made;
}

// The iterator walks depth first and Index counts from 1, so the node with index 3 belongs to the
// third item visited. Gives null when the tree has fewer items than that.
QTreeWidgetItem* ItemOfNode(QTreeWidget* tree, const Node& node)
{
    // Nodes and items are added in the same order; the node's index counts them.
    int i = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (++i == node.Index())
            return *it;
    return nullptr;
}

void Execute(dao::Database& db, std::initializer_list<const char*> statements)
{
    for (const char* s : statements)
        db.Execute(QString::fromUtf8(s));
}

} // namespace

namespace harness {

// The ids go on from the sample's, where types, specifics and vendors 1 and 2 are taken. Type 3 is
// entered before the specific that refers to it, and platform 6 is entered as not visible.
void AddMoreLookups(dao::Database& db)
{
    fixture::AddSampleTitles(db);
    Execute(db, {
        "INSERT INTO type (idtype, nmtype, idplatform) VALUES (3, 'Pop', 1)",
        "INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (3, 'Britpop', 3)",
        "INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (3, 'The Wanderers', 1)",
        "INSERT INTO mediatype (idmediatype, nmmediatype, iddevicetype) VALUES (2, 'DVD-R', 1)",
        "INSERT INTO platform (idplatform, nmplatform, visible) VALUES (6, 'Laser Discs', 0)",
    });
}

// Title 3 points at vendor 3, type 3, specific 3 and medium 2, all added by AddMoreLookups, so
// that has to run first. The doubled quotes store names with an apostrophe, and the memo holds %
// and _, which are wildcards in an SQL LIKE. Type 4 and vendor 4 belong to the platform that is
// not visible.
void AddCollection(dao::Database& db)
{
    AddMoreLookups(db);
    Execute(db, {
        "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype, "
        "label, rating, NumTracks, memo) VALUES (3, 'Rock ''n'' Roll Forever', 2, 3, 1, 3, 3, 2, 1, 'RNR', 20, 2, "
        "'a 50% discount_copy')",
        "INSERT INTO Tracks VALUES (3, 0, 'Johnny''s Boogie')",
        "INSERT INTO Tracks VALUES (3, 1, 'Twist Again')",
        "INSERT INTO type (idtype, nmtype, idplatform) VALUES (4, 'Concerts', 6)",
        "INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (4, 'Pioneer', 6)",
    });
}

void OpenCatalogueWithoutWindows(const QString& appPath)
{
    ResetSharedState();
    Forms::SetLastFormUnloadedHandler([] {});
    SetAppPath(appPath);
    // OpenMainDatabase takes no arguments: the path and password have to be in these globals, and
    // the file has to exist, before it is called.
    gDatabasePath = CatalogFilePath();
    gDatabasePassword = fixture::TestPassword;
    fixture::MakeCatalog(gDatabasePath);
    OpenMainDatabase();
}

void CloseWindows()
{
    if (IsMenuLoopActive())
        EndMenu();
    // All other forms go before the main one. IsLoaded is asked ahead of Get because Get on a form
    // that is not loaded would load it, and so start the program again during the clean-up.
    for (Form* f : Forms::Loaded())
        if (!Forms::IsLoaded<frmMain>() || f != &Forms::Get<frmMain>())
            Forms::Unload(*f);
    gAbortStartup = true;
    if (Forms::IsLoaded<frmMain>()) {
        frmMain& main = Forms::Get<frmMain>();
        main.SetMousePointer(vbArrow);
        Forms::Unload(main);
    }
    // Catches whatever is still loaded after the main form has gone, including a form that the
    // unloading itself brought up.
    UnloadAllForms();
    DoEvents();
}

} // namespace harness

void ProgramUnderTest::SetUp()
{
    // Comes before the claim at the end of SetUp, because the lock is kept in this folder.
    UsePrivateRuntimeFolder();
    // Read before they are overwritten, so that TearDown can put the earlier values back.
    oldConfig_ = qgetenv("XDG_CONFIG_HOME");
    oldData_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    // An unloaded last window must not end a later event loop of the test.
    Forms::SetLastFormUnloadedHandler([] {});
    // Progress texts go nowhere (a sink another test left must not be called).
    SetStartupStatusSink({});
    ResetSharedState();
    // A system close that an earlier test asked for answers no box of this one.
    SetClosingAnswers(false);
    SetAppPath(app.path());
    // Each test program holds a lock of its own, apart from a running Corvale.
    ClaimSingleInstance(QStringLiteral("corvale-test-%1").arg(QCoreApplication::applicationPid()));
}

void ProgramUnderTest::TearDown()
{
    // The windows go first, while the application path and shared state they may use in closing
    // are still in place.
    harness::CloseWindows();
    ResetSharedState();
    SetClosingAnswers(false);
    SetAppPath(QString());
    qputenv("XDG_CONFIG_HOME", oldConfig_);
    qputenv("XDG_DATA_HOME", oldData_);
}

void ProgramUnderTest::WriteCatalog(const std::function<void(dao::Database&)>& fill,
                                    const catalog::SchemaOptions& options)
{
    fixture::MakeCatalog(CatalogPath(), fixture::TestPassword, options);
    dao::DatabasePtr db = fixture::OpenCatalog(CatalogPath());
    if (fill)
        fill(*db);
    // The program opens its catalogue exclusively, so this connection has to be closed before a
    // start on the same file.
    db->Close();
}

void ProgramUnderTest::WriteCatalog(const QStringList& statements, bool sample, const catalog::SchemaOptions& options)
{
    WriteCatalog(
        [&](dao::Database& db) {
            // The sample goes in ahead of the statements, so these may refer to its rows or change
            // them.
            if (sample)
                fixture::AddSampleTitles(db);
            for (const QString& s : statements)
                db.Execute(s);
        },
        options);
}

QString ProgramUnderTest::CatalogPath() const
{
    return app.file(QStringLiteral("data.cdb"));
}

QString ProgramUnderTest::CompactionPath() const
{
    return app.file(QStringLiteral("data.compacted"));
}

std::optional<Variant> ProgramUnderTest::Value(const QString& sql)
{
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(sql, dao::dbOpenSnapshot);
    if (rs->Eof())
        return std::nullopt;
    return rs->Fields(0).Value();
}

QString ProgramUnderTest::Scalar(const QString& sql)
{
    const std::optional<Variant> v = Value(sql);
    if (!v)
        return QStringLiteral("<none>");
    return v->isNull() ? QStringLiteral("<null>") : v->toString();
}

// Walks the rows of the result, so the query has to return the rows to be counted. A "select
// count(*)" would give 1 whatever it found.
int ProgramUnderTest::Count(const QString& sql)
{
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(sql, dao::dbOpenSnapshot);
    int n = 0;
    for (; !rs->Eof(); rs->MoveNext())
        ++n;
    return n;
}

// Each entry joins number and name with a colon. Title 3 of AddCollection gives "0:Johnny's
// Boogie" and "1:Twist Again".
QStringList ProgramUnderTest::Tracks(int32_t idcd)
{
    QStringList out;
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(
        QStringLiteral("select TrackID, TrackName from Tracks where idcd = %1 order by TrackID").arg(idcd),
        dao::dbOpenSnapshot);
    for (; !rs->Eof(); rs->MoveNext())
        out << rs->Fields(0).Value().toString() + QLatin1Char(':') + rs->Fields(1).Value().toString();
    return out;
}

frmMain& ProgramUnderTest::StartProgram()
{
    // Asking for the main form loads it, and loading it runs the start-up. That may unload the
    // form again, so the check comes afterwards.
    frmMain& main = Forms::Get<frmMain>();
    EXPECT_TRUE(Forms::IsLoaded<frmMain>()) << "start-up ended the program";
    return main;
}

frmMain& ProgramUnderTest::Start(bool activate)
{
    frmMain& f = StartProgram();
    EXPECT_FALSE(gAbortStartup) << "start-up did not complete";
    // Focus events need the window to be the active one; an activation that
    // came late would close a pop-up menu of the test.
    if (activate && !Forms::IsLoaded<frmFind>()) {
        // Left out while the find window is loaded, so the main window does not take the
        // activation away from it.
        f.widget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.widget()));
    }
    DoEvents();
    return f;
}

frmMain& ProgramUnderTest::StartForEditor(const QStringList& statements, const catalog::SchemaOptions& options)
{
    // The catalogue has to be there before the start opens it; the sample titles are put in on
    // every call, ahead of the statements.
    WriteCatalog(statements, true, options);
    return Start(false);
}

frmMain& ProgramUnderTest::Main() const
{
    return Forms::Get<frmMain>();
}

void ProgramUnderTest::SelectFolder(const QString& key)
{
    // Calls the program's own function, so no mouse event takes part; ClickNode is the way through
    // a real click. The index has to fit into 16 bits.
    SelectFolderNode(int16_t(Main().TV1.Nodes()(key).Index()));
}

QStringList ProgramUnderTest::NodeKeys() const
{
    QStringList keys;
    const TreeNodes& nodes = Main().TV1.Nodes();
    for (int i = 1; i <= nodes.Count(); ++i)
        keys << nodes(i).Key();
    return keys;
}

QStringList ProgramUnderTest::RowTexts(int column) const
{
    QStringList texts;
    const ListItems& items = Main().ListView1.ListItems();
    // Rows count from 1. Column 0 is the item's own text, and higher columns are its sub-items
    // under the same number.
    for (int i = 1; i <= items.Count(); ++i)
        texts << (column == 0 ? items(i).Text() : items(i).SubItems(column));
    return texts;
}

QString ProgramUnderTest::SelectedKey() const
{
    const Node* n = Main().TV1.SelectedItem();
    return n ? n->Key() : QString();
}

QString ProgramUnderTest::StatusText() const
{
    return Main().StatusBar1.Panels()(2).Text();
}

QTreeWidget* ProgramUnderTest::Tree() const
{
    return qobject_cast<QTreeWidget*>(Main().TV1.widget());
}

QTableView* ProgramUnderTest::Table() const
{
    return qobject_cast<QTableView*>(Main().ListView1.widget());
}

QHeaderView* ProgramUnderTest::Header() const
{
    return Table()->horizontalHeader();
}

QPoint ProgramUnderTest::NodePoint(const QString& key) const
{
    Node& node = Main().TV1.Nodes()(key);
    // An item that is folded away or scrolled off has no usable rectangle, so it is brought into
    // view before it is measured.
    node.EnsureVisible();
    QTreeWidgetItem* item = ItemOfNode(Tree(), node);
    EXPECT_NE(item, nullptr) << key.toStdString();
    const QRect r = Tree()->visualItemRect(item);
    return QPoint(r.left() + 8, r.center().y());
}

QPoint ProgramUnderTest::RowPoint(int row) const
{
    QTableView* t = Table();
    QApplication::processEvents();
    // Rows are given counting from 1, as the list items are, but the model counts from 0: row 1 is
    // index 0.
    const QModelIndex index = t->model()->index(row - 1, 0);
    EXPECT_TRUE(index.isValid()) << "row " << row;
    return t->visualRect(index).center();
}

QPoint ProgramUnderTest::BelowLastRow() const
{
    QTableView* t = Table();
    const int rows = t->model()->rowCount();
    // Ten pixels under the last row, or ten from the top when the list is empty, to hit ground
    // without a row.
    const int y = rows ? t->visualRect(t->model()->index(rows - 1, 0)).bottom() + 10 : 10;
    return QPoint(10, y);
}

QPoint ProgramUnderTest::BelowLastNode() const
{
    const TreeNodes& nodes = Main().TV1.Nodes();
    // Needs a tree with at least one node, and the last one must not be folded away, as a hidden
    // item has no rectangle.
    QTreeWidgetItem* last = ItemOfNode(Tree(), nodes(nodes.Count()));
    return QPoint(10, Tree()->visualItemRect(last).bottom() + 20);
}

void ProgramUnderTest::ClickNode(const QString& key)
{
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, NodePoint(key));
}

void ProgramUnderTest::RightClickTree(const QPoint& at, const std::function<void()>& inMenu)
{
    RightClick(Tree()->viewport(), at, inMenu);
}

void ProgramUnderTest::RightClickList(const QPoint& at, const std::function<void()>& inMenu)
{
    RightClick(Table()->viewport(), at, inMenu);
}

void ProgramUnderTest::RightClick(QWidget* viewport, const QPoint& at, const std::function<void()>& inMenu)
{
    WithMenu(
        [&] {
            QTest::mousePress(viewport, Qt::RightButton, {}, at);
            QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
        },
        inMenu);
}

void ProgramUnderTest::WithMenu(const std::function<void()>& open, const std::function<void()>& inMenu)
{
    bool opened = false;
    // The release opens the menu and returns once it has closed; the timer
    // acts inside the menu's loop (the handler may yield before the menu
    // opens, so it looks again a few times).
    QTimer poll;
    int tries = 0;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!IsMenuLoopActive()) {
            // With a look every 10 ms, 300 looks give the handler about three seconds to open its
            // menu.
            if (++tries > 300)
                poll.stop();
            return;
        }
        // Stopped before the step runs, as the step may process events and the timer could then
        // start it a second time from within.
        poll.stop();
        opened = true;
        inMenu();
        // A step that chose an item has closed the menu already. Otherwise it is closed here,
        // since open() cannot return while the loop runs.
        if (IsMenuLoopActive())
            EndMenu();
    });
    poll.start();
    open();
    DoEvents();
    EXPECT_TRUE(opened) << "no pop-up menu opened";
}

// For use inside the inMenu step, where a pop-up is active. The mnemonic has to belong to one item
// only, as a shared one just moves the highlight.
void ProgramUnderTest::ChooseMenuItem(char mnemonic)
{
    QWidget* popup = ActivePopupMenuWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, mnemonic);
}

void ProgramUnderTest::CloseMenu()
{
    EndMenu();
}

void ProgramUnderTest::TreeKey(int qtKey)
{
    QTest::keyClick(Tree(), Qt::Key(qtKey));
}

void ProgramUnderTest::ListKey(int qtKey)
{
    QTest::keyClick(Table(), Qt::Key(qtKey));
}

void ProgramUnderTest::FocusList()
{
    Main().ListView1.SetFocus();
    DoEvents();
}

void ProgramUnderTest::FocusTree()
{
    Main().TV1.SetFocus();
    DoEvents();
}

// The mode reaches the editor through two globals, so one is set and the other cleared before
// ShowEditor loads the form. OpenToEdit names the title in gCurrentTitleId in the same way.
frmEdit& ProgramUnderTest::OpenToAdd()
{
    gAddingTitle = true;
    gEditingTitle = false;
    return ShowEditor();
}

frmEdit& ProgramUnderTest::OpenToEdit(int32_t idcd)
{
    gCurrentTitleId = idcd;
    gEditingTitle = true;
    gAddingTitle = false;
    return ShowEditor();
}

frmEdit& ProgramUnderTest::ShowEditor()
{
    frmEdit& e = Forms::Get<frmEdit>();
    e.Show();
    Settle();
    return e;
}

frmEdit& ProgramUnderTest::Editor() const
{
    return Forms::Get<frmEdit>();
}

bool ProgramUnderTest::EditorOpen() const
{
    return Forms::IsLoaded<frmEdit>();
}

void ProgramUnderTest::WithTrackEditor(const std::function<void(frmTracksListing&)>& inEditor)
{
    bool ran = false;
    // Queued ahead of the click, because the click does not return while the track editor's modal
    // loop runs; the step gets its turn inside that loop.
    QTimer::singleShot(0, qApp, [&] {
        ran = true;
        Settle();  // the window's activation comes through the event queue
        if (Forms::IsLoaded<frmTracksListing>()) {
            frmTracksListing& t = Forms::Get<frmTracksListing>();
            inEditor(t);
        }
        // whatever the step did or failed to do, the modal loop must end
        if (Forms::IsLoaded<frmTracksListing>() && Forms::Get<frmTracksListing>().Visible())
            Forms::Get<frmTracksListing>().Hide();
    });
    Click(Editor().cmdTracks);
    // The queued step refers to locals of this call, so it must have had its turn before the
    // function returns.
    Settle();
    EXPECT_TRUE(ran) << "the track editor did not open";
}

void ProgramUnderTest::Choose(ComboBox& list, const QString& text)
{
    auto* combo = static_cast<QComboBox*>(list.widget());
    ASSERT_GE(combo->findText(text, Qt::MatchExactly), 0) << "no entry " << text.toStdString();
    // Typing an entry's name on the closed list jumps straight to it; what
    // was typed into the list before is forgotten first.
    combo->view()->keyboardSearch(QString());
    combo->setFocus();
    QTest::keyClicks(combo, text);
    Settle();
    // Typing goes to an entry that begins with the text, so with "Rock" and "Rock Ballads" in one
    // list the longer one might be hit. This check catches that.
    ASSERT_EQ(combo->currentText(), text);
}

// Nothing is cleared first: the text arrives as typed keys on top of whatever the box holds, and
// queued work is left for the caller to run.
void ProgramUnderTest::Type(TextBox& box, const QString& text)
{
    box.widget()->setFocus();
    QTest::keyClicks(box.widget(), text);
}

void ProgramUnderTest::Key(Control& control, int qtKey)
{
    control.widget()->setFocus();
    QTest::keyClick(control.widget(), Qt::Key(qtKey));
    Settle();
}

void ProgramUnderTest::Click(CommandButton& button)
{
    QTest::mouseClick(button.widget(), Qt::LeftButton);
}

void ProgramUnderTest::Click(ctlGoldButton& button)
{
    QWidget* top = button.widget()->window();
    // Events go to the window instead of the button, so that Qt finds the widget under the pointer
    // and makes the enter and leave events of a real mouse. The form has to be shown before, since
    // a window gets its handle only when it is created.
    QWindow* window = top->windowHandle();
    const QPoint centre = button.widget()->mapTo(top, QPoint(10, 10));
    // The first move ends one pixel beside the target, so the second is a real change of position
    // wherever the pointer was before.
    QTest::mouseMove(window, centre + QPoint(1, 0));
    QTest::mouseMove(window, centre);
    QTest::mousePress(window, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(window, Qt::LeftButton, {}, centre);
    // leave it, so the next click enters it again
    QTest::mouseMove(window, QPoint(2, 2));
    Settle();
}

QStringList ProgramUnderTest::Entries(const ComboBox& list)
{
    QStringList out;
    // Entries count from 0 here, unlike the tree nodes and list rows above, which count from 1.
    for (int i = 0; i < list.ListCount(); ++i)
        out << list.List(i);
    return out;
}
