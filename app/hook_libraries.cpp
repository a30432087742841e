#include "app/hook_libraries.h"

#ifdef TSUMIKI_HAVE_KEYWARDEN
#include "keywarden/keywarden.h"
#endif
#ifdef TSUMIKI_HAVE_INPUTPILOT
#include "inputpilot/inputpilot.h"
#endif

namespace HookLibraries {

#ifdef TSUMIKI_HAVE_KEYWARDEN
bool installKeyHook(unsigned long window) { return (InstallHook(window) & 0xFF) != 0; }
void uninstallKeyHook() { UninstallHook(); }
unsigned long keyMessage(Display*) { return GetUniqueMessage(); }
void acknowledgeKeyMessage(long serial) { KeywardenAcknowledge(serial); }
#else
// Stand-in: no key reaches the window but the ones a test posts with this message type.
bool installKeyHook(unsigned long) { return true; }
void uninstallKeyHook() {}
unsigned long keyMessage(Display* display) {
  return XInternAtom(display, "KeywardenKeyMessage", False);
}
void acknowledgeKeyMessage(long) {}
#endif

#ifdef TSUMIKI_HAVE_INPUTPILOT
bool installInputPilot(unsigned long window) { return InstallInputPilot(window); }
void uninstallInputPilot() { UninstallInputPilot(); }
#else
// Stand-in that succeeds: input-method requests then change nothing.
bool installInputPilot(unsigned long) { return true; }
void uninstallInputPilot() {}
#endif

}  // namespace HookLibraries
