// Processes a test looks for: the keyboard guard (keywarden-guard) a program under test
// started, for tests that stop, hold or kill it; and whatever carries a variable a test put
// in a program's environment, which everything the program starts inherits (and what those
// start in turn: dbus-launch, its bus, the services the bus starts).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace Tsumiki::Testing {

// The live keyboard guard whose parent is process `parent`; 0 when there is none.
pid_t keyboardGuardOf(pid_t parent);
// Every live process whose environment holds `assignment` (NAME=VALUE) exactly, with its
// command line: "PID COMMAND".
std::vector<std::string> processesCarrying(const std::string& assignment);
// What still carries `assignment` once the program that got it has ended, one "\n  PID
// COMMAND" each ("" when nothing): waits up to a second for a bus still on its way up, and
// sends each one found SIGTERM, so that a failing test leaves nothing behind.
std::string endProcessesLeftCarrying(const std::string& assignment);

}  // namespace Tsumiki::Testing
