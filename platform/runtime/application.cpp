#include "platform/runtime/application.h"

#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The program ends when its last form is unloaded, after its shut-down:
    // never because no window is visible for a moment (a box closed while
    // the main window is hidden) or a piece of work let go of the loop.
    setQuitOnLastWindowClosed(false);
    setQuitLockEnabled(false);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const RtError& e) {
        ReportUntrappedError(e);
        return false;
    }
}

void ReportUntrappedError(const RtError& e)
{
    MsgBox(QStringLiteral("Run-time error '") + QString::number(e.number()) + QStringLiteral("':\r\n\r\n")
               + e.description(),
           vbCritical);
}
