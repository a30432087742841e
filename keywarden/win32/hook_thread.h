// The thread that owns the low-level keyboard hook: it sets the hook, runs the message loop
// Windows calls the hook from, and keeps asking whether the program's window takes messages.
#pragma once

#include <windows.h>

#include <vector>

namespace Keywarden {

class HookThread {
 public:
  // Starts the thread and returns once the hook is set; false (no thread left) when it cannot
  // be. Keys go to `window` as `message`.
  bool start(HWND window, UINT message);
  // Removes the hook, ends the thread and returns the keys reported down and not released.
  std::vector<int> stop();

 private:
  static DWORD WINAPI run(void* self);

  HANDLE thread = nullptr;
  DWORD threadId = 0;
};

}  // namespace Keywarden
