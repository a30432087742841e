/*
 * Sets nice value 10 for the calling thread alone, by its kernel id.
 */
#include "text/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Tsumiki {

void lowerThisThreadPriority() {
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
}

}  // namespace Tsumiki
