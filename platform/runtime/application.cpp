#include "platform/runtime/application.h"

#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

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
