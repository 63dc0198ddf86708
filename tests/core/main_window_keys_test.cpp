#include "main_window_harness.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <QTableView>

#include "editors/lookup_list_window.h"
#include "platform/runtime/events.h"
#include "platform/win/window_api.h"

#include <QTimer>

namespace {

using MainWindowKeysTest = MainWindowTest;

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

} // namespace
