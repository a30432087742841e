#include "app/hook_libraries.h"

#include "keywarden/keywarden.h"
#ifdef TSUMIKI_HAVE_INPUTPILOT
#include "inputpilot/inputpilot.h"
#endif

namespace HookLibraries {

// Only the low byte of InstallHook's answer counts.
bool installKeyHook(unsigned long window) { return (InstallHook(window) & 0xFF) != 0; }
void uninstallKeyHook() { UninstallHook(); }
unsigned long keyMessage() { return GetUniqueMessage(); }
void acknowledgeKeyMessage(long serial) { KeywardenAcknowledge(serial); }

#ifdef TSUMIKI_HAVE_INPUTPILOT
bool installInputPilot(unsigned long window) { return InstallInputPilot(window); }
void uninstallInputPilot() { UninstallInputPilot(); }
#else
// Stand-in that succeeds: input-method requests then change nothing.
bool installInputPilot(unsigned long) { return true; }
void uninstallInputPilot() {}
#endif

}  // namespace HookLibraries
