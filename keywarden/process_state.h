// The state letter the kernel gives a process (R, S, D, T, t, Z, ...), as `ps` shows it: each
// side of the keyboard guard watches whether the other is stopped.
#pragma once

#include <sys/types.h>

namespace Keywarden {

// 0 when the process does not exist (or /proc cannot tell).
char processState(pid_t pid);
// When the process started (clock ticks after boot): with its id, it names one process, even
// once the id is used again. 0 when it does not exist.
unsigned long long processStartTime(pid_t pid);
// Stopped by a signal (T) or held by a debugger (t).
inline bool isStopped(char state) { return state == 'T' || state == 't'; }

}  // namespace Keywarden
