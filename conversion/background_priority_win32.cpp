#include <windows.h>

#include "conversion/background_priority.h"

namespace Tsumiki {

void lowerThisThreadPriority() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

}  // namespace Tsumiki
