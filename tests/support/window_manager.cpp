#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/x11_testing.h"

namespace Tsumiki::Testing {
namespace {

// The window the running window manager names in _NET_SUPPORTING_WM_CHECK, if it names
// itself on it as well (the EWMH proof that it is up).
bool managerAnswers(Display* display) {
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) != Success ||
      !data)
    return false;
  const Window child = count == 1 ? *reinterpret_cast<Window*>(data) : None;
  XFree(data);
  return child != None;
}

// Whether the window manager takes a window that is mapped now: a window mapped while openbox
// is still starting up, after it has named itself, may never be managed.
bool managesNewWindows(Display* display) {
  const Window probe =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XSelectInput(display, probe, StructureNotifyMask);
  XMapWindow(display, probe);
  XFlush(display);
  bool reparented = false;
  waitUntil(
      [&] {
        XEvent event;
        while (XCheckTypedWindowEvent(display, probe, ReparentNotify, &event)) reparented = true;
        return reparented;
      },
      2s);
  XDestroyWindow(display, probe);
  XSync(display, False);
  return reparented;
}

}  // namespace

WindowManager::WindowManager(const std::string& displayName) {
  LaunchOptions launch;
  launch.argv = {"openbox", "--sm-disable"};
  setVariable(launch.environment, "DISPLAY=" + displayName);
  try {
    process = std::make_unique<ChildProcess>(launch);
  } catch (const std::runtime_error&) {
    throw std::runtime_error("openbox: cannot be started (is openbox installed?)");
  }
  Display* probe = XOpenDisplay(displayName.c_str());
  const bool up = probe && waitUntil([&] { return managerAnswers(probe); }, 10s) &&
                  waitUntil([&] { return managesNewWindows(probe); }, 10s);
  if (probe) XCloseDisplay(probe);
  if (!up) {
    process.reset();
    throw std::runtime_error("openbox: did not take " + displayName + " within 10 s");
  }
}

WindowManager::~WindowManager() = default;

}  // namespace Tsumiki::Testing
