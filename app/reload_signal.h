// SIGUSR1 asks the running program to read its configuration again.
#pragma once

#include <functional>

// `reload` runs on the GUI thread (from the main loop) for each SIGUSR1; from this call on
// the signal no longer ends the process.
void installReloadSignal(std::function<void()> reload);
