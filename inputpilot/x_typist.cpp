#include "inputpilot/x_typist.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace InputPilot {
namespace {

// A client looks a keysym up when it handles the event, so a spare keycode is neither rebound
// right after a press nor restored before the clients had time to read it.
constexpr auto kRebindGap = std::chrono::milliseconds(50);
constexpr auto kRestoreDelay = std::chrono::milliseconds(100);

}  // namespace

XTypist::~XTypist() { close(); }

void XTypist::close() {
  if (!display) return;
  finish();
  XCloseDisplay(display);
  display = nullptr;
  spares.clear();
  nextSpare = 0;
}

bool XTypist::open(std::string& error) {
  if (display) return true;
  const char* name = std::getenv("DISPLAY");
  display = XOpenDisplay(nullptr);
  if (!display) {
    error = std::string("cannot open X display ") + (name && *name ? name : "(DISPLAY unset)");
    return false;
  }
  int eventBase, errorBase, major, minor;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
    error = "the X server has no XTest extension";
    XCloseDisplay(display);
    display = nullptr;
    return false;
  }
  shiftKeycode = XKeysymToKeycode(display, XK_Shift_L);
  int minKeycode, maxKeycode, perKeycode;
  XDisplayKeycodes(display, &minKeycode, &maxKeycode);
  KeySym* map = XGetKeyboardMapping(display, minKeycode, maxKeycode - minKeycode + 1, &perKeycode);
  if (map) {
    // Keycode 8 is no key to XKB: what is bound to it does not come out as bound.
    for (int keycode = std::max(minKeycode, 9); keycode <= maxKeycode; ++keycode) {
      bool empty = true;
      for (int k = 0; k < perKeycode; ++k)
        if (map[(keycode - minKeycode) * perKeycode + k] != NoSymbol) empty = false;
      if (empty) spares.push_back({static_cast<unsigned>(keycode), {}, false});
    }
    XFree(map);
  }
  return true;
}

unsigned long XTypist::atom(const std::string& name) {
  return display ? XInternAtom(display, name.c_str(), False) : 0;
}

void XTypist::tap(unsigned keycode, bool shift) {
  if (shift && shiftKeycode) XTestFakeKeyEvent(display, shiftKeycode, True, CurrentTime);
  XTestFakeKeyEvent(display, keycode, True, CurrentTime);
  XTestFakeKeyEvent(display, keycode, False, CurrentTime);
  if (shift && shiftKeycode) XTestFakeKeyEvent(display, shiftKeycode, False, CurrentTime);
}

void XTypist::typeAscii(const std::string& keys) {
  if (!display) return;
  for (char c : keys) {
    KeySym keysym = static_cast<unsigned char>(c);  // Latin-1 keysyms are the characters
    KeyCode keycode = XKeysymToKeycode(display, keysym);
    if (!keycode) {
      typeCharacter(keysym);
      continue;
    }
    bool shift = XkbKeycodeToKeysym(display, keycode, 0, 0) != keysym;
    tap(keycode, shift);
  }
  XFlush(display);
}

void XTypist::typeCharacter(char32_t codePoint) {
  if (!display || spares.empty() || codePoint == 0) return;
  Spare& spare = spares[nextSpare];
  nextSpare = (nextSpare + 1) % spares.size();
  auto since = std::chrono::steady_clock::now() - spare.lastPress;
  if (spare.bound && since < kRebindGap) {
    XSync(display, False);
    std::this_thread::sleep_for(kRebindGap - since);
  }
  KeySym keysym = codePoint < 0x100 ? codePoint : 0x1000000 + codePoint;
  XChangeKeyboardMapping(display, spare.keycode, 1, &keysym, 1);
  XSync(display, False);
  tap(spare.keycode, false);
  XFlush(display);
  spare.lastPress = std::chrono::steady_clock::now();
  spare.bound = true;
}

void XTypist::finish() {
  if (!display) return;
  XSync(display, False);
  bool any = false;
  for (const Spare& spare : spares) any = any || spare.bound;
  if (!any) return;
  std::this_thread::sleep_for(kRestoreDelay);
  for (Spare& spare : spares) {
    if (!spare.bound) continue;
    KeySym none[1] = {NoSymbol};
    XChangeKeyboardMapping(display, spare.keycode, 1, none, 1);
    spare.bound = false;
  }
  XSync(display, False);
}

}  // namespace InputPilot
