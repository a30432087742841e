// The keyboard guard (keywarden-guard) that a program under test started, for tests that stop,
// hold or kill it.
#pragma once

#include <sys/types.h>

namespace Tsumiki::Testing {

// The live keyboard guard whose parent is process `parent`; 0 when there is none.
pid_t keyboardGuardOf(pid_t parent);

}  // namespace Tsumiki::Testing
