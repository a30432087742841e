// The thread of the program's process that sets the hook and keeps it. It only runs messages:
// Windows runs a global hook for the processes of the other bitness (32-bit applications) on
// the thread that set it, by message, and those applications would otherwise wait whenever
// the program's GUI thread is busy.
#pragma once

#include <windows.h>

namespace InputPilot {

class HookThread {
 public:
  // Sets the hook on a new thread; the hook's handle, or null (and no thread) when it cannot
  // be set.
  HHOOK start();
  // Removes the hook and ends the thread; nothing when none runs.
  void stop();
  bool running() const { return thread != nullptr; }

 private:
  static DWORD WINAPI run(void* self);

  HANDLE thread = nullptr;
  DWORD threadId = 0;
  HANDLE ready = nullptr;
  HHOOK hook = nullptr;
};

}  // namespace InputPilot
