// Loaded into the real program by the start-up benchmark (LD_PRELOAD): once
// a shown window's title list holds the expected number of rows with a
// current row, it writes "listed <rows>" to the descriptor named by
// CORVALE_PROBE_FD and ends the program at once, so that the benchmark can
// take the time and the process's peak memory at that moment.

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

bool Listed(int expected)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QTableView* view : top->findChildren<QTableView*>()) {
            const QAbstractItemModel* model = view->model();
            if (model && model->rowCount() >= expected && view->selectionModel()
                && view->selectionModel()->currentIndex().isValid())
                return true;
        }
    }
    return false;
}

void StartProbe()
{
    const int fd = qEnvironmentVariableIntValue("CORVALE_PROBE_FD");
    const int expected = qMax(1, qEnvironmentVariableIntValue("CORVALE_PROBE_ROWS"));
    if (fd <= 0)
        return;
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, [fd, expected] {
        if (!Listed(expected))
            return;
        char line[64];
        const int n = std::snprintf(line, sizeof line, "listed %d\n", expected);
        if (::write(fd, line, size_t(n)) < 0)
            ::_exit(3);
        ::_exit(0);
    });
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
