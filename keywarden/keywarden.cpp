// The exported functions: one guard per process, guarded by a mutex.
#include "keywarden/keywarden.h"

#include <X11/Xlib.h>

#include <memory>
#include <mutex>
#include <string>

#include "keywarden/guard_link.h"

namespace {

std::mutex installMutex;
std::unique_ptr<Keywarden::GuardLink> installed;
std::string installError;

}  // namespace

extern "C" {

int InstallHook(unsigned long window) {
  std::lock_guard<std::mutex> lock(installMutex);
  if (installed) {
    installError = "a hook is installed already in this process";
    return 0;
  }
  if (window == 0) {
    installError = "no window to report the keys to";
    return 0;
  }
  // Emptied first so that a success leaves no old reason; start() is handed the string for its
  // own.
  installError.clear();
  installed = Keywarden::GuardLink::start(window, installError);
  return installed ? 1 : 0;
}

const char* KeywardenInstallError(void) {
  std::lock_guard<std::mutex> lock(installMutex);
  // Points into installError, so the text must be read or copied before the next InstallHook
  // rewrites it.
  return installError.c_str();
}

int UninstallHook(void) {
  std::lock_guard<std::mutex> lock(installMutex);
  // Read before reset() empties the pointer. The link is destroyed under the mutex, so an
  // InstallHook on another thread waits for that.
  bool was = installed != nullptr;
  installed.reset();
  return was ? 1 : 0;
}

unsigned long GetUniqueMessage(void) {
  std::lock_guard<std::mutex> lock(installMutex);
  if (installed) return installed->message();
  // Atoms are the server's, so the value is the same through any connection of $DISPLAY.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  // False has the server create a missing atom, so no earlier install is needed.
  unsigned long atom = XInternAtom(display, "KeywardenKeyMessage", False);
  XCloseDisplay(display);
  return atom;
}

int KeywardenUnguarded(void) {
  std::lock_guard<std::mutex> lock(installMutex);
  return installed && !installed->guarded() ? 1 : 0;
}

int KeywardenTakeKey(long serial) {
  Keywarden::Handover* handover = Keywarden::GuardLink::handover();
  // Takes no mutex, so an install or uninstall in progress does not hold up a key message. Without
  // a handover the caller handles the key.
  return handover ? handover->take(serial) : 1;
}

int KeywardenOpenKeyChannel(void) {
  std::lock_guard<std::mutex> lock(installMutex);
  return Keywarden::GuardLink::openKeyChannel();
}

int KeywardenReadKey(long message[3]) { return Keywarden::GuardLink::readKey(message) ? 1 : 0; }
}
