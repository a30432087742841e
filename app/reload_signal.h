// SIGUSR1 asks the running program to read its configuration again.
#pragma once

#include <functional>

// From now until installReloadSignal, SIGUSR1 is taken and dropped: it would end the
// process, and a reload asked for during start-up has nothing to read again yet.
void dropReloadSignal();
// `reload` runs on the GUI thread (from the main loop) for each SIGUSR1 from now on.
void installReloadSignal(std::function<void()> reload);
