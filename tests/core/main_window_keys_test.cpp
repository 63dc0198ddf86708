#include "support/program_harness.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTableView>

#include "core/exchange_entry.h"
#include "core/search_dialog.h"
#include "editors/lookup_list_window.h"
#include "exchange/export_window.h"
#include "exchange/import_window.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/events.h"
#include "platform/sys/help_viewer.h"
#include "platform/win/menu_popup.h"
#include "platform/win/window_api.h"

#include <functional>

namespace {

using MainWindowKeysTest = ProgramUnderTest;

// A second title in each of the first two platforms, so that the arrows have
// somewhere to go.
const QStringList kSecondTitles = {
    "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype) "
    "VALUES (4, 'Sheer Heart Attack', 1, 1, 1, 1, 1, 1, 1)",
    "INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype) "
    "VALUES (5, 'Partition Magic', 1, 2, 2, 2, 2, 1, 1)",
};

QWidget* Focus()
{
    return QApplication::focusWidget();
}

// A key pressed and released where the keyboard focus is, as a user types it.
void TypeKey(int key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* w = Focus();
    ASSERT_NE(w, nullptr) << "no control has the focus";
    QTest::keyClick(w, Qt::Key(key), modifiers);
}

// The keys that open a view's context menu, as a user types them; Shift is
// often let go before F10.
void MenuKey()
{
    TypeKey(Qt::Key_Menu);
}

void ShiftF10()
{
    TypeKey(Qt::Key_F10, Qt::ShiftModifier);
}

void ShiftF10ShiftFirst()
{
    QWidget* w = Focus();
    ASSERT_NE(w, nullptr) << "no control has the focus";
    QTest::keyPress(w, Qt::Key_Shift);
    QTest::keyPress(w, Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyRelease(w, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyRelease(w, Qt::Key_F10);
}

QString ShippedHelpFile()
{
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../resources/help/corvale.hlp");
}

// Runs `open`, which may wait for the window it opens (a modal one); once
// that window is the active one, `script` runs in it. A window still open
// after the script, or one that never became active, is closed so that
// nothing waits. Gives back whether the script closed the window.
bool WhileActive(const std::function<QWidget*()>& window, const std::function<void()>& open,
                 const std::function<void()>& script)
{
    bool closedByScript = false;
    bool ran = false;
    int tries = 0;
    QTimer poll;
    poll.setInterval(10);
    const auto closeLeftover = [&] {
        if (QWidget* w = window())
            w->close();
        for (Form* f : Forms::Loaded())
            if (f->IsModal())
                Forms::Unload(*f);
    };
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = window();
        if (!w || !w->isActiveWindow()) {
            if (++tries > 300) {
                poll.stop();
                closeLeftover();
            }
            return;
        }
        poll.stop();
        ran = true;
        script();
        // A closed window may be deleted only later; it is hidden at once.
        closedByScript = !window() || !window()->isVisible();
        if (!closedByScript)
            closeLeftover();
    });
    poll.start();
    open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !poll.isActive() && !window(); }, 5000));
    EXPECT_TRUE(ran) << "the window never became the active one";
    return closedByScript;
}

template <class F>
QWidget* LoadedWindow()
{
    return Forms::IsLoaded<F>() ? Forms::Get<F>().widget() : nullptr;
}

// Esc cancels a drag of the bar between the tree and the list whichever of
// them has the keyboard focus.
TEST_F(MainWindowKeysTest, EscCancelsASplitterDragWhileAPaneHasTheFocus)
{
    WriteCatalog();
    frmMain& f = Start();
    for (const bool onTree : {true, false}) {
        SCOPED_TRACE(onTree ? "tree" : "list");
        onTree ? FocusTree() : FocusList();
        QWidget* bar = f.Frame1.widget();
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(0, 10));
        const int before = f.TV1.widget()->width();
        QTest::mouseMove(bar, QPoint(60, 10));
        ASSERT_NE(f.TV1.widget()->width(), before) << "the panes follow the drag";
        QTest::keyClick(onTree ? static_cast<QWidget*>(Tree()) : static_cast<QWidget*>(Table()), Qt::Key_Escape);
        EXPECT_EQ(f.TV1.widget()->width(), before);
        EXPECT_EQ(GetCapture(), 0);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(60, 10));
        EXPECT_EQ(f.TV1.widget()->width(), before) << "the release after the cancel changes nothing";
    }
}

// The keys of the list (F2, Delete, Enter) work at once after the lookup
// lists were changed: the list has the keyboard focus again.
TEST_F(MainWindowKeysTest, TheListHasTheFocusAfterTheLookupListWindowCloses)
{
    WriteCatalog();
    frmMain& f = Start();
    FocusList();
    ASSERT_EQ(QApplication::focusWidget(), Table());
    bool wasOpen = false;
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [&wasOpen, poll] {
        if (!Forms::IsLoaded<frmDatabase>() || !Forms::Get<frmDatabase>().Visible())
            return;
        wasOpen = true;
        poll->stop();
        Forms::Unload<frmDatabase>();
    });
    poll->start();
    f.mnuListviewMaintenance_Click();
    delete poll;
    DoEvents();
    EXPECT_TRUE(wasOpen);
    EXPECT_EQ(QApplication::focusWidget(), Table());
}

// Straight after start-up the list's keys act, without a click first.
TEST_F(MainWindowKeysTest, AfterStartUpTheListHasTheFocusAndItsKeysAct)
{
    WriteCatalog(kSecondTitles);
    frmMain& f = Start();
    EXPECT_EQ(Focus(), Table());
    ASSERT_GE(f.ListView1.ListItems().Count(), 2);
    TypeKey(Qt::Key_Down);
    ASSERT_NE(f.ListView1.SelectedItem(), nullptr);
    EXPECT_EQ(f.ListView1.SelectedItem()->Index(), 2);
    TypeKey(Qt::Key_F3);
    EXPECT_TRUE(Forms::IsLoaded<frmFind>() && Forms::Get<frmFind>().Visible()) << "F3 opens the search dialog";
}

// Tab and Shift+Tab go from the tree to the list and back: the bar between
// them, the toolbar and the status bar are no stops.
TEST_F(MainWindowKeysTest, TabAndShiftTabGoBetweenTheTreeAndTheList)
{
    WriteCatalog();
    Start();
    FocusTree();
    for (int round = 0; round < 2; ++round) {
        TypeKey(Qt::Key_Tab);
        EXPECT_EQ(Focus(), Table());
        TypeKey(Qt::Key_Tab);
        EXPECT_EQ(Focus(), Tree());
    }
    for (int round = 0; round < 2; ++round) {
        TypeKey(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(Focus(), Table());
        TypeKey(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(Focus(), Tree());
    }
}

// Closed with Esc, each window the toolbar opens gives the focus back to the
// list, whose F2 then renames at once.
TEST_F(MainWindowKeysTest, EveryWindowThatClosesGivesTheFocusBackToTheList)
{
    WriteCatalog();
    frmMain& f = Start();
    struct Case {
        const char* name;
        std::function<QWidget*()> window;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"export", &LoadedWindow<frmExport>, [] { Exchange().showExport(); }},
        {"import", &LoadedWindow<frmImport>, [] { Exchange().showImport(); }},
        {"search", &LoadedWindow<frmFind>, [&f] { f.ShowSearchWindow(); }},
        {"help", [] { return static_cast<QWidget*>(OpenHelpViewer()); },
         [&f] { ShowHelpContents(ShippedHelpFile(), f.widget()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusList();
        ASSERT_EQ(Focus(), Table());
        EXPECT_TRUE(WhileActive(c.window, c.open, [] { TypeKey(Qt::Key_Escape); })) << "Esc closes the window";
        DoEvents();
        EXPECT_EQ(c.window(), nullptr);
        EXPECT_EQ(Focus(), Table());
        DialogScript boxes;
        boxes.cancelInput();
        TypeKey(Qt::Key_F2);
        EXPECT_EQ(boxes.count(), 1) << "F2 renames the selected title";
        if (boxes.count() == 1) {
            EXPECT_EQ(boxes.last().title, QStringLiteral("Rename CD-title"));
        }
    }
}

// A message box gives the focus back as well: after the delete question is
// answered with Esc, the list's F2 renames at once.
TEST_F(MainWindowKeysTest, AMessageBoxThatClosesGivesTheFocusBackToTheList)
{
    WriteCatalog();
    Start();
    FocusList();
    ASSERT_EQ(Focus(), Table());
    DialogHandler* scripted = SetDialogHandler(nullptr);   // the real box
    bool answered = false;
    QTimer poll;
    poll.setInterval(10);
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++tries > 300)
                poll.stop();
            return;
        }
        poll.stop();
        answered = box->windowTitle() == QLatin1String("Confirm CD delete");
        QTest::keyClick(box, Qt::Key_Escape);
    });
    poll.start();
    TypeKey(Qt::Key_Delete);
    SetDialogHandler(scripted);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Focus() == Table(); }, 2000)) << "the list has the focus again";
    DialogScript boxes;
    boxes.cancelInput();
    TypeKey(Qt::Key_F2);
    EXPECT_EQ(boxes.count(), 1) << "F2 renames the selected title";
}

// The Menu key and Shift+F10 open the list's menu at its current row, as a
// right click there does, wherever the mouse is: Delete then asks about that row.
TEST_F(MainWindowKeysTest, MenuKeyOpensTheListsContextMenuAtTheCurrentRow)
{
    WriteCatalog(kSecondTitles);
    frmMain& f = Start();
    const std::function<void()> keys[] = {MenuKey, ShiftF10, ShiftF10ShiftFirst};
    for (size_t k = 0; k < std::size(keys); ++k) {
        SCOPED_TRACE(k);
        FocusList();
        TypeKey(Qt::Key_End);
        ASSERT_NE(f.ListView1.SelectedItem(), nullptr);
        const QString current = f.ListView1.SelectedItem()->Text();
        // The current row across the list, on screen.
        const QRect cell = Table()->visualRect(Table()->currentIndex());
        const QRect row(Table()->viewport()->mapToGlobal(QPoint(0, cell.top())),
                        QSize(Table()->viewport()->width(), cell.height()));
        QCursor::setPos(row.bottomRight() + QPoint(200, 300));
        DialogScript boxes;
        boxes.answer(vbNo);
        bool rowItems = false;
        QPoint menuAt;
        WithMenu(keys[k],
                 [&] {
                     rowItems = f.mnuRenameCD.Enabled() && f.mnuDeleteCD.Enabled();
                     menuAt = ActivePopupMenuWidget()->geometry().topLeft();
                     ChooseMenuItem('d');
                 });
        EXPECT_TRUE(rowItems) << "the menu is the one of a click on a row";
        EXPECT_TRUE(row.contains(menuAt)) << "the menu opens at the row, not at the mouse";
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().prompt, QStringLiteral("Are you sure you want to delete ") + current + QStringLiteral("?"));
    }
}

// In the tree the Menu key and Shift+F10 open the folder menu for the
// selected folder: Hide asks about that platform.
TEST_F(MainWindowKeysTest, MenuKeyOpensTheTreesContextMenuAtTheSelectedFolder)
{
    WriteCatalog();
    frmMain& f = Start();
    const std::function<void()> keys[] = {MenuKey, ShiftF10, ShiftF10ShiftFirst};
    for (size_t k = 0; k < std::size(keys); ++k) {
        SCOPED_TRACE(k);
        FocusTree();
        ASSERT_NE(f.TV1.SelectedItem(), nullptr);
        const QString folder = f.TV1.SelectedItem()->Text();
        DialogScript boxes;
        boxes.answer(vbNo);
        WithMenu(keys[k], [] { ChooseMenuItem('h'); });
        ASSERT_EQ(boxes.count(), 1) << "Hide asks first";
        EXPECT_EQ(boxes.last().title, QStringLiteral("Hide platform"));
        EXPECT_TRUE(boxes.last().prompt.endsWith(folder)) << boxes.last().prompt.toStdString();
        EXPECT_EQ(Focus(), Tree());
    }
}

// The export window's tabs from the keyboard: Ctrl+Tab and Ctrl+Shift+Tab
// anywhere in it, Left and Right on the strip, which is a Tab stop; Tab goes
// on into the page in front only.
TEST_F(MainWindowKeysTest, TheExportWindowsTabsAnswerTheKeyboard)
{
    WriteCatalog();
    Start();
    WhileActive(&LoadedWindow<frmExport>, [] { Exchange().showExport(); }, [] {
        frmExport& w = Forms::Get<frmExport>();
        const auto selected = [&w] { return w.TabStrip1.SelectedItem() ? w.TabStrip1.SelectedItem()->Index() : 0; };
        const auto inFront = [&w](int page) {
            for (int i = 0; i < 4; ++i)
                if (IsCoveredInWindow(w.FrameTab(i).widget()) == (i == page))
                    return false;
            return true;
        };
        ASSERT_EQ(selected(), 1);
        w.cmdOK.SetFocus();
        TypeKey(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(selected(), 2);
        EXPECT_TRUE(inFront(1));
        TypeKey(Qt::Key_Tab, Qt::ControlModifier);
        TypeKey(Qt::Key_Tab, Qt::ControlModifier);
        TypeKey(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(selected(), 1) << "after the last tab comes the first";
        TypeKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(selected(), 4);
        TypeKey(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(selected(), 3);
        EXPECT_TRUE(inFront(2));

        // The strip is reached with Tab, and its arrows switch the tabs.
        QWidget* strip = nullptr;
        for (int i = 0; i < 20 && !strip; ++i) {
            TypeKey(Qt::Key_Tab);
            if (qobject_cast<QTabBar*>(Focus()))
                strip = Focus();
        }
        ASSERT_NE(strip, nullptr) << "the tab strip is a Tab stop";
        TypeKey(Qt::Key_Left);
        EXPECT_EQ(selected(), 2);
        EXPECT_TRUE(inFront(1));
        TypeKey(Qt::Key_Right);
        TypeKey(Qt::Key_Right);
        EXPECT_EQ(selected(), 4);
        TypeKey(Qt::Key_Left);
        TypeKey(Qt::Key_Left);
        EXPECT_EQ(selected(), 2);
        // Tab from the strip reaches the first destination, not a control
        // of a page behind.
        TypeKey(Qt::Key_Tab);
        EXPECT_EQ(Focus(), w.Check1(0).widget());
        TypeKey(Qt::Key_Escape);
    });
    EXPECT_FALSE(Forms::IsLoaded<frmExport>());
}

// F10 takes the focus to the toolbar; the arrows go along its buttons and
// Enter presses one, its command acting where the focus was.
TEST_F(MainWindowKeysTest, TheToolbarAnswersTheKeyboardAfterF10)
{
    WriteCatalog();
    frmMain& f = Start();
    FocusList();
    TypeKey(Qt::Key_F10);
    ASSERT_NE(Focus(), Table()) << "F10 goes to the toolbar";
    EXPECT_TRUE(f.Toolbar1.widget()->isAncestorOf(Focus()));
    TypeKey(Qt::Key_Escape);
    EXPECT_EQ(Focus(), Table()) << "Esc goes back";

    // The fifth button is "Search".
    TypeKey(Qt::Key_F10);
    for (int i = 0; i < 4; ++i)
        TypeKey(Qt::Key_Right);
    TypeKey(Qt::Key_Return);
    EXPECT_TRUE(Forms::IsLoaded<frmFind>() && Forms::Get<frmFind>().Visible()) << "Enter pressed Search";
    Forms::Unload<frmFind>();
    DoEvents();
    EXPECT_EQ(Focus(), Table());
}

} // namespace
