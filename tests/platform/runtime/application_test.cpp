#include "platform/runtime/application.h"

#include <gtest/gtest.h>

#include <QEventLoopLocker>
#include <QTimer>
#include <QWidget>

namespace {

// Nothing but the program's own request ends the event loop: not the last
// visible window closing while the others are hidden, not a piece of work
// that held the loop and lets it go while no window is visible.
TEST(Application, OnlyTheProgramEndsItsEventLoop)
{
    QWidget mainWindow;
    mainWindow.show();
    QTimer::singleShot(20, [&] {
        QWidget* box = new QWidget;
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        mainWindow.hide();   // hidden for a moment
        box->close();
    });
    QTimer::singleShot(60, [] { QEventLoopLocker work; });
    QTimer::singleShot(400, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 7);
}

} // namespace
