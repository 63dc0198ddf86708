/*
 * Runs one export through the real export window against a steady clock, and reads the process's
 * memory figures from /proc. The timed run sets the window's boxes, arms a timer that answers the
 * save dialog from inside the press on OK, and takes its end time from the handler that answers
 * the message boxes. A peak for one export needs the reset before it.
 */
#include "export_run.h"

#include "catalog_generator.h"

#include "exchange/export_window.h"
#include "platform/runtime/dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Answers every box with its first button and notes when the last one came.
class SummaryClock : public DialogHandler {
public:
    int msgBox(const DialogRecord& box) override
    {
        at = Clock::now();
        if (box.icon != vbInformation)
            std::fprintf(stderr, "export box: %s\n", qPrintable(box.prompt));
        return box.buttonSet == vbYesNo || box.buttonSet == vbYesNoCancel ? vbYes : vbOK;
    }
    std::optional<QString> inputBox(const DialogRecord&) override { return std::nullopt; }
    Clock::time_point at;
};

} // namespace

QString ExportCatalog()
{
    return CachedCatalog(QStringLiteral("collection"), CatalogShape{});
}

double TimedFileExport(int destination, const QString& path, std::initializer_list<int> fields)
{
    QFile::remove(path);
    frmExport& w = Forms::Get<frmExport>();
    for (int i = 0; i < 5; ++i)
        w.Check1(i).SetValue(i == destination ? vbChecked : vbUnchecked);
    for (int i = 0; i < 10; ++i)
        w.Check3(i).SetValue(vbUnchecked);
    for (int i : fields)
        w.Check3(i).SetValue(vbChecked);
    w.Check2(2).SetValue(vbChecked);
    w.Check2(3).SetValue(vbUnchecked);
    w.Option1(2).SetValue(true);

    Clock::time_point shown, answered;
    QTimer poll;
    poll.setInterval(1);
    // The press on OK does not return while the save dialog is open, but the dialog's event loop
    // keeps firing this timer.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        poll.stop();
        shown = Clock::now();
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        answered = Clock::now();
        // accept() is protected in QFileDialog and public in QDialog; it is virtual, so the file
        // dialog's own version still runs.
        static_cast<QDialog*>(d)->accept();
    });
    poll.start();

    SummaryClock clock;
    DialogHandler* previous = SetDialogHandler(&clock);
    const Clock::time_point pressed = Clock::now();
    w.cmdOK.Press();
    // The handler is a local object, so the previous one goes back before it ends.
    SetDialogHandler(previous);
    if (Forms::IsLoaded<frmExport>())
        Forms::Unload<frmExport>();
    // With OK at 0 s, the dialog open from 0.20 to 0.25 s and the last box at 2.25 s, this gives
    // 2.20 s.
    return std::chrono::duration<double>((clock.at - pressed) - (answered - shown)).count();
}

namespace {

// A memory figure of the process's status, "VmHWM:" or "VmRSS:", in MB.
double statusMB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The kernel writes kB: a line with 204800 kB gives 200.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

double PeakResidentMB()
{
    return statusMB("VmHWM:");
}

double ResidentMB()
{
    return statusMB("VmRSS:");
}

void ResetPeakResident()
{
    // Writing 5 sets the peak back to the present resident size, not to zero.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace bench
