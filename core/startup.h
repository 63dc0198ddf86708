#pragma once

// The program's entry routine: shows the splash window and loads the main
// window, whose load runs the whole start-up. Returns whether any window is
// still loaded, so that the event loop has something to run for.
bool Main();

// Makes the system's request to end (SIGTERM, SIGHUP) a close of the main
// window: every message box open then or opened until the close is done is
// answered with the answer that starts nothing, and the main window is asked
// to close as soon as nothing runs below the event loop. A close the busy
// test refuses lets boxes ask again. Later calls do nothing.
void WatchSystemClose();

// Held by start-up while it runs: a system close waits for its end, when
// the program can close soundly.
class StartupRunning {
public:
    StartupRunning();
    ~StartupRunning();
    StartupRunning(const StartupRunning&) = delete;
    StartupRunning& operator=(const StartupRunning&) = delete;
};
