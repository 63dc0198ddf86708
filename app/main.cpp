#include <QApplication>
#include <QIcon>

#include "core/startup.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvale"));
    QApplication::setApplicationDisplayName(QStringLiteral("Corvale"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/corvale48.png")));
    // The program ends when its last window is unloaded, not when the last one is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!Main())
        return 0;
    return QApplication::exec();
}
