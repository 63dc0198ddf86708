#pragma once

#include <functional>

// The system's requests to end the program (SIGTERM, SIGHUP: a logout, a
// shut-down). Caught from the first statement of main: a request that comes
// before the event loop runs is kept and handed on once it runs.

// Installs the handlers; later calls do nothing.
void CatchCloseSignals();

// Whether a request has come since the start.
bool CloseSignalReceived();

// Calls onClose from the event loop once for every request, the ones that
// came before this call included. Needs the application object; replaces an
// earlier callback.
void OnCloseSignal(std::function<void()> onClose);
