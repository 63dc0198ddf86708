#pragma once

// The program's entry routine: shows the splash window and loads the main
// window, whose load runs the whole start-up. Returns whether any window is
// still loaded, so that the event loop has something to run for.
bool Main();
