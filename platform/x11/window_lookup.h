// Which window the desktop's user is working in.
#pragma once

#include <X11/Xlib.h>

namespace Tsumiki {

// The window that has the core keyboard's input focus; None when the focus is None or
// PointerRoot.
Window focusWindow(Display* display);
// _NET_ACTIVE_WINDOW of the root window when a window manager keeps it; otherwise the
// top-level window that holds the focus. None when there is none.
Window foregroundWindow(Display* display);
// The child of the root window that contains `window` (itself when it is one).
Window topLevelOf(Display* display, Window window);

}  // namespace Tsumiki
