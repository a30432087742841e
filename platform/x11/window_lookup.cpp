/*
 * Finds the window in use by asking the server on each call: foregroundWindow prefers the root
 * window's property and otherwise takes the focus window, from which topLevelOf climbs parent by
 * parent to the root's child.
 */
#include "platform/x11/window_lookup.h"

#include <X11/Xatom.h>

namespace Tsumiki {

Window focusWindow(Display* display) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus == PointerRoot ? None : focus;
}

Window topLevelOf(Display* display, Window window) {
  Window root = DefaultRootWindow(display);
  while (window != None && window != root) {
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count)) return None;
    if (children) XFree(children);
    if (parent == root) return window;
    window = parent;
  }
  return None;
}

Window foregroundWindow(Display* display) {
  // True asks for an existing atom only, so None means no client has named it on this server.
  Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
  if (active != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), active, 0, 1, False,
                                    XA_WINDOW, &type, &format, &count, &after, &data);
    Window window = None;
    if (status == Success && type == XA_WINDOW && format == 32 && count == 1) {
      // Xlib returns format 32 items as unsigned long, whatever that type's width.
      window = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
    if (window != None) return window;
  }
  return topLevelOf(display, focusWindow(display));
}

}  // namespace Tsumiki
