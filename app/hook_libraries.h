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
// True while the installed hook is without its keyboard guard (it ended, and no other could
// be started yet): keys go straight to the applications, unconverted.
bool keyHookUnguarded();
// Asked before handling the key message numbered `serial` (data.l[2] of the message): false
// when Keywarden's guard has given that key back to the applications (the program did not
// answer in time), or the message is the guard's probe. Taking messages keeps the keyboards
// with the tool.
bool takeKeyMessage(long serial);
// Has the key messages of the hook installed next come through a descriptor, not the X server:
// answers it (readable while messages wait), or -1 when they stay X messages.
int openKeyChannel();
// One waiting message of that channel as the X message's data.l[0..2]; false when none waits.
bool readKeyMessage(long message[3]);

// InputPilot: false when it cannot be installed (another copy of the program runs).
bool installInputPilot(unsigned long window);
void uninstallInputPilot();
// "TsumikiFude is already running (...)" when a copy of the program runs for this user (its
// process id and display), else "".
std::string runningCopyMessage();
// Why installInputPilot failed, in one line: the copy of the program that already runs for
// this user (its process id and display), when there is one.
std::string inputPilotError();

}  // namespace HookLibraries
