// Windows has no SIGUSR1: "Reload configuration" in the status window's menu reads it again.
#include "app/reload_signal.h"

void dropReloadSignal() {}
void installReloadSignal(std::function<void()>) {}
