#include "main_window_harness.h"

#include "core/search_dialog.h"
#include "core/shared_state.h"
#include "core/startup_status.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/events.h"
#include "platform/win/menu_popup.h"
#include "support/catalog_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Settings, the registry store and the single-instance lock of this test
// program live in a folder of its own, away from the user's and from other
// test programs running at the same time.
const QString& PrivateHome()
{
    static QTemporaryDir home;
    static bool made = [] {
        QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
        return true;
    }();
    (void)made;
    static const QString path = home.path();
    return path;
}

QTreeWidgetItem* ItemOfNode(QTreeWidget* tree, const Node& node)
{
    // Nodes and items are added in the same order; the node's index counts them.
    int i = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (++i == node.Index())
            return *it;
    return nullptr;
}

} // namespace

void MainWindowTest::SetUp()
{
    PrivateHome();
    // An unloaded last window must not end a later event loop of the test.
    Forms::SetLastFormUnloadedHandler([] {});
    // Progress texts go nowhere (a sink another test left must not be called).
    SetStartupStatusSink({});
    ResetSharedState();
    SetAppPath(dir_.path());
}

void MainWindowTest::TearDown()
{
    if (IsMenuLoopActive())
        EndMenu();
    // Skip the exit's compaction: the tests look at the catalogue themselves.
    gAbortStartup = true;
    if (Forms::IsLoaded<frmMain>()) {
        Main().SetMousePointer(vbArrow);
        Forms::Unload(Main());
    }
    for (Form* f : Forms::Loaded())
        Forms::Unload(*f);
    DoEvents();
    ResetSharedState();
    SetAppPath(QString());
}

void MainWindowTest::WriteCatalog(const QStringList& statements, bool sample, const catalog::SchemaOptions& options)
{
    const QString path = dir_.file(QStringLiteral("data.cdb"));
    fixture::MakeCatalog(path, fixture::TestPassword, options);
    dao::DatabasePtr db = fixture::OpenCatalog(path);
    if (sample)
        fixture::AddSampleTitles(*db);
    for (const QString& s : statements)
        db->Execute(s);
    db->Close();
}

frmMain& MainWindowTest::Start()
{
    frmMain& f = Forms::Get<frmMain>();
    EXPECT_FALSE(gAbortStartup) << "start-up did not complete";
    // Focus events need the window to be the active one, as it is for a user.
    // (unless start-up opened the search dialog, which is then the active one).
    // An activation that came late would close a pop-up menu of the test.
    if (!Forms::IsLoaded<frmFind>()) {
        f.widget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.widget()));
    }
    DoEvents();
    return f;
}

frmMain& MainWindowTest::Main() const
{
    return Forms::Get<frmMain>();
}

QString MainWindowTest::Scalar(const QString& sql) const
{
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(sql, dao::dbOpenSnapshot);
    const QString value = rs->Eof() ? QStringLiteral("<none>") : rs->Fields(0).Value().toString();
    rs->Close();
    return value;
}

QStringList MainWindowTest::NodeKeys() const
{
    QStringList keys;
    const TreeNodes& nodes = Main().TV1.Nodes();
    for (int i = 1; i <= nodes.Count(); ++i)
        keys << nodes(i).Key();
    return keys;
}

QStringList MainWindowTest::RowTexts(int column) const
{
    QStringList texts;
    const ListItems& items = Main().ListView1.ListItems();
    for (int i = 1; i <= items.Count(); ++i)
        texts << (column == 0 ? items(i).Text() : items(i).SubItems(column));
    return texts;
}

QString MainWindowTest::SelectedKey() const
{
    const Node* n = Main().TV1.SelectedItem();
    return n ? n->Key() : QString();
}

QString MainWindowTest::StatusText() const
{
    return Main().StatusBar1.Panels()(2).Text();
}

QTreeWidget* MainWindowTest::Tree() const
{
    return qobject_cast<QTreeWidget*>(Main().TV1.widget());
}

QTableView* MainWindowTest::Table() const
{
    return qobject_cast<QTableView*>(Main().ListView1.widget());
}

QHeaderView* MainWindowTest::Header() const
{
    return Table()->horizontalHeader();
}

QPoint MainWindowTest::NodePoint(const QString& key) const
{
    Node& node = Main().TV1.Nodes()(key);
    node.EnsureVisible();
    QTreeWidgetItem* item = ItemOfNode(Tree(), node);
    EXPECT_NE(item, nullptr) << key.toStdString();
    const QRect r = Tree()->visualItemRect(item);
    return QPoint(r.left() + 8, r.center().y());
}

QPoint MainWindowTest::RowPoint(int row) const
{
    QTableView* t = Table();
    QApplication::processEvents();
    const QModelIndex index = t->model()->index(row - 1, 0);
    EXPECT_TRUE(index.isValid()) << "row " << row;
    return t->visualRect(index).center();
}

QPoint MainWindowTest::BelowLastRow() const
{
    QTableView* t = Table();
    const int rows = t->model()->rowCount();
    const int y = rows ? t->visualRect(t->model()->index(rows - 1, 0)).bottom() + 10 : 10;
    return QPoint(10, y);
}

QPoint MainWindowTest::BelowLastNode() const
{
    const TreeNodes& nodes = Main().TV1.Nodes();
    QTreeWidgetItem* last = ItemOfNode(Tree(), nodes(nodes.Count()));
    return QPoint(10, Tree()->visualItemRect(last).bottom() + 20);
}

void MainWindowTest::ClickNode(const QString& key)
{
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, NodePoint(key));
}

void MainWindowTest::RightClickTree(const QPoint& at, const std::function<void()>& inMenu)
{
    RightClick(Tree()->viewport(), at, inMenu);
}

void MainWindowTest::RightClickList(const QPoint& at, const std::function<void()>& inMenu)
{
    RightClick(Table()->viewport(), at, inMenu);
}

void MainWindowTest::RightClick(QWidget* viewport, const QPoint& at, const std::function<void()>& inMenu)
{
    WithMenu(
        [&] {
            QTest::mousePress(viewport, Qt::RightButton, {}, at);
            QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
        },
        inMenu);
}

void MainWindowTest::WithMenu(const std::function<void()>& open, const std::function<void()>& inMenu)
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
            if (++tries > 300)
                poll.stop();
            return;
        }
        poll.stop();
        opened = true;
        inMenu();
        if (IsMenuLoopActive())
            EndMenu();
    });
    poll.start();
    open();
    DoEvents();
    EXPECT_TRUE(opened) << "no pop-up menu opened";
}

void MainWindowTest::ChooseMenuItem(char mnemonic)
{
    QWidget* popup = ActivePopupMenuWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, mnemonic);
}

void MainWindowTest::CloseMenu()
{
    EndMenu();
}

void MainWindowTest::TreeKey(int qtKey)
{
    QTest::keyClick(Tree(), Qt::Key(qtKey));
}

void MainWindowTest::ListKey(int qtKey)
{
    QTest::keyClick(Table(), Qt::Key(qtKey));
}

void MainWindowTest::FocusList()
{
    Main().ListView1.SetFocus();
    DoEvents();
}

void MainWindowTest::FocusTree()
{
    Main().TV1.SetFocus();
    DoEvents();
}
