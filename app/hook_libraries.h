// The two hook libraries the program rests on, seen from the program: Keywarden for key
// entry and InputPilot for the focused application's input method. A build without
// InputPilot gets a stand-in that succeeds, so the rest of the program still runs.
#pragma once

#include <string>

namespace HookLibraries {

// Keywarden. install: true when every key of the desktop now reaches `window` as the key
// message, whose type (an X atom) keyMessage answers.
bool installKeyHook(unsigned long window);
// Why the last installKeyHook failed, in one line.
std::string keyHookError();
void uninstallKeyHook();
unsigned long keyMessage();
// Tells Keywarden's watchdog that the window has handled the message numbered `serial`
// (data.l[2] of the message), so the keyboards stay with the tool.
void acknowledgeKeyMessage(long serial);

// InputPilot: false when it cannot be installed (another copy of the program runs).
bool installInputPilot(unsigned long window);
void uninstallInputPilot();
// Why installInputPilot failed, in one line: the copy of the program that already runs for
// this user (its process id and display), when there is one.
std::string inputPilotError();

}  // namespace HookLibraries
