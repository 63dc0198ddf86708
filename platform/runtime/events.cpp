/*
 * Handles waiting events without blocking; does nothing while no application object exists.
 */
#include "platform/runtime/events.h"

#include <QCoreApplication>

void DoEvents()
{
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
