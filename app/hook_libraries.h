// The two hook libraries the program rests on, seen from the program: Keywarden for key
// entry and InputPilot for the focused application's input method. Until a library is part
// of the build, a stand-in that succeeds takes its place (see hook_libraries.cpp).
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace HookLibraries {

// Keywarden. install: true when every key of the desktop now reaches `window` as the key
// message. The message type is asked afresh for every event.
bool installKeyHook(unsigned long window);
void uninstallKeyHook();
unsigned long keyMessage(Display* display);
// Tells Keywarden's watchdog that the window has handled the message numbered `serial`
// (data.l[2] of the message), so the keyboards stay with the tool.
void acknowledgeKeyMessage(long serial);

// InputPilot: false when it cannot be installed (another copy of the program runs).
bool installInputPilot(unsigned long window);
void uninstallInputPilot();

}  // namespace HookLibraries
