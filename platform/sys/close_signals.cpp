/*
 * Turns SIGTERM and SIGHUP into a callback run from the event loop. The handler sets a flag and
 * writes a byte to a pipe; a socket notifier on the read end later drains the pipe and runs the
 * stored callback. A byte written before the notifier exists waits in the pipe, which is how an
 * early request still gets through.
 */
#include "platform/sys/close_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler only notes the request and writes one byte; the event loop
// hears the byte and does the rest.
int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_received = 0;

extern "C" void onSignal(int)
{
    // The interrupted code may be about to look at errno, which write can change.
    const int saved = errno;
    g_received = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

std::function<void()>& callback()
{
    static std::function<void()> f;
    return f;
}

void drainAndCall()
{
    char buffer[64];
    bool any = false;
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0)
        any = true;
    if (any && callback())
        callback()();
}

} // namespace

void CatchCloseSignals()
{
    if (g_pipe[0] >= 0)
        return;
    // Non-blocking counts at both ends: the handler cannot hang on a full pipe, and the drain loop
    // ends once the pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

bool CloseSignalReceived()
{
    return g_received != 0;
}

void OnCloseSignal(std::function<void()> onClose)
{
    CatchCloseSignals();
    callback() = std::move(onClose);
    static QSocketNotifier* notifier = nullptr;
    if (notifier || g_pipe[0] < 0 || !QCoreApplication::instance())
        return;
    notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { drainAndCall(); });
}
