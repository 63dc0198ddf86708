#pragma once

#include "platform/runtime/error.h"

#include <QApplication>

// The application object of the program and of its tests. Every event
// enters the program through it: an error no handler trapped is shown in
// the runtime's error box and the program goes on with the next event. Its
// event loop ends only when the program asks (the last form unloaded).
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The runtime's box for an untrapped error: "Run-time error 'n':" and the
// description, with the critical icon and the application's title.
void ReportUntrappedError(const RtError& e);

// Runs an event's handler of the program; an error it did not trap is
// reported as above before it can reach the toolkit's own code.
template <class F>
void RunEventHandler(F&& handler)
{
    try {
        handler();
    } catch (const RtError& e) {
        ReportUntrappedError(e);
    }
}
