#include "core/app_identity.h"
#include "core/startup.h"
#include "platform/runtime/application.h"
#include "platform/sys/close_signals.h"

#include <csignal>

int main(int argc, char** argv)
{
    // The system may ask the program to end from its first moment on.
    CatchCloseSignals();
    // A peer that hangs up gives its writer an error, never ends the program.
    std::signal(SIGPIPE, SIG_IGN);
    Application app(argc, argv);
    ConfigureApplication();
    if (!Main())
        return 0;
    return QApplication::exec();
}
