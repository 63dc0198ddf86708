#include <QApplication>

#include "core/app_identity.h"
#include "core/startup.h"

#include <csignal>

int main(int argc, char** argv)
{
    // A peer that hangs up gives its writer an error, never ends the program.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    ConfigureApplication();
    if (!Main())
        return 0;
    return QApplication::exec();
}
