/*
 * Puts the calling thread one step below normal priority in its process.
 */
#include <windows.h>

#include "text/thread_priority.h"

namespace Tsumiki {

void lowerThisThreadPriority() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

}  // namespace Tsumiki
