#pragma once

// DoEvents: lets the event loop run once, so input, paints and timers that
// are waiting are handled before the caller goes on. Widgets deleted later
// go only when no handler of theirs is still running.
void DoEvents();
