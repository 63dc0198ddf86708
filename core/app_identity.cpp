#include "core/app_identity.h"

#include <QApplication>
#include <QIcon>

void ConfigureApplication()
{
    QApplication::setApplicationName(QStringLiteral("corvale"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/corvale48.png")));
    // The program ends when its last window is unloaded, not when the last one is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
}
