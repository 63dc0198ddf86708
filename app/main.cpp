/*
 * Creates the Qt application, runs the start-up and enters the event loop only when Main returns
 * true.
 */
#include <QApplication>

#include "core/app_identity.h"
#include "core/startup.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ConfigureApplication();
    if (!Main())
        return 0;
    return QApplication::exec();
}
