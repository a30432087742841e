// Work that can wait (saving learnt words) runs behind the thread that handles keys.
#pragma once

namespace Tsumiki {

// Lowers the calling thread's priority (on Linux its nice value: per thread there).
void lowerThisThreadPriority();

}  // namespace Tsumiki
