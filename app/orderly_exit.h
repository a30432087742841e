// Linux has no end-of-session message: termination signals and the loss of the X display
// must still end the program without losing learnt words.
#pragma once

#include <functional>

// SIGTERM, SIGINT and SIGHUP call `requestExit` on the GUI thread (from the main loop).
void installExitSignals(std::function<void()> requestExit);
// When the X connection is lost (of any thread), `saveAndRelease` runs once, on the thread
// that noticed, then the process ends with status 1. GTK cannot go on without its display.
void installDisplayLossHandler(std::function<void()> saveAndRelease);
