// Keywarden.dll and InputPilot.dll, linked at load time.
#include <windows.h>

#include <cstdint>
#include <string>

#include "app/hook_libraries.h"
#include "inputpilot/win32/inputpilot.h"
#include "inputpilot/win32/shared_block.h"
#include "keywarden/win32/keywarden.h"

namespace HookLibraries {
namespace {

HWND windowOf(std::uint32_t window) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

// The running copy's window, as InputPilot's shared block names it; null when none runs.
HWND runningCopyWindow() {
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, InputPilot::kSharedName);
  if (!mapping) return nullptr;
  HWND window = nullptr;
  if (const auto* block = static_cast<const InputPilot::SharedBlock*>(
          MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(InputPilot::SharedBlock)))) {
    if (block->installed) window = windowOf(block->ownerWindow);
    UnmapViewOfFile(block);
  }
  CloseHandle(mapping);
  // A copy that was killed leaves the flag set: only a window that still exists counts.
  return window && IsWindow(window) ? window : nullptr;
}

}  // namespace

// Only the low byte of InstallHook's answer counts.
bool installKeyHook(unsigned long window) { return (InstallHook(windowOf(window)) & 0xFF) != 0; }
std::string keyHookError() {
  return "another program of this session holds Keywarden's keyboard hook, or Windows refused "
         "a low-level keyboard hook";
}
void uninstallKeyHook() { UninstallHook(); }
unsigned long keyMessage() { return GetUniqueMessage(); }
// Keywarden.dll guards the keys itself, on its hook thread: it is never without its guard.
bool keyHookUnguarded() { return false; }
// Keywarden.dll hands a key the program did not take in time to the applications itself.
bool takeKeyMessage(long) { return true; }

bool installInputPilot(unsigned long window) { return InstallInputPilot(windowOf(window)); }
void uninstallInputPilot() { UninstallInputPilot(); }
std::string runningCopyMessage() {
  HWND window = runningCopyWindow();
  if (!window) return "";
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return "TsumikiFude is already running (process " + std::to_string(process) +
         "); only one copy runs per user";
}

std::string inputPilotError() {
  const std::string running = runningCopyMessage();
  return running.empty() ? "InputPilot cannot be installed (is another copy starting?)" : running;
}

}  // namespace HookLibraries
