#include "app/hook_libraries.h"

#include "keywarden/keywarden.h"
#ifdef TSUMIKI_HAVE_INPUTPILOT
#include "inputpilot/inputpilot.h"
#include "inputpilot/shared_block.h"
#endif

namespace HookLibraries {

// Only the low byte of InstallHook's answer counts.
bool installKeyHook(unsigned long window) { return (InstallHook(window) & 0xFF) != 0; }
std::string keyHookError() {
  std::string reason = KeywardenInstallError();
  const std::string prefix = "keywarden: ";
  if (reason.rfind(prefix, 0) == 0) reason.erase(0, prefix.size());
  return reason.empty() ? "unknown reason" : reason;
}
void uninstallKeyHook() { UninstallHook(); }
unsigned long keyMessage() { return GetUniqueMessage(); }
bool keyHookUnguarded() { return KeywardenUnguarded() != 0; }
bool takeKeyMessage(long serial) { return KeywardenTakeKey(serial) != 0; }
int openKeyChannel() { return KeywardenOpenKeyChannel(); }
bool readKeyMessage(long message[3]) { return KeywardenReadKey(message) != 0; }

#ifdef TSUMIKI_HAVE_INPUTPILOT
bool installInputPilot(unsigned long window) { return InstallInputPilot(window); }
void uninstallInputPilot() { UninstallInputPilot(); }
namespace {
std::string runningCopyLine(const InputPilot::RunningCopy& copy) {
  std::string line = "TsumikiFude is already running (process " + std::to_string(copy.pid);
  if (!copy.display.empty()) line += " on display " + copy.display;
  return line + "); only one copy runs per user";
}
}  // namespace
std::string runningCopyMessage() {
  InputPilot::RunningCopy copy;
  return InputPilot::findRunningCopy(copy) ? runningCopyLine(copy) : "";
}
std::string inputPilotError() {
  InputPilot::RunningCopy copy;
  std::string refused;
  if (!InputPilot::findRunningCopy(copy, &refused))
    return "InputPilot cannot be installed" +
           (refused.empty() ? std::string(" (is another copy starting?)") : ": " + refused);
  return runningCopyLine(copy);
}
#else
std::string runningCopyMessage() { return ""; }
// Stand-in that succeeds: input-method requests then change nothing.
bool installInputPilot(unsigned long) { return true; }
void uninstallInputPilot() {}
std::string inputPilotError() { return ""; }
#endif

}  // namespace HookLibraries
