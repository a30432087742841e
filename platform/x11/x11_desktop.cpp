/*
 * Sends keys and text to the X server over one connection. Before keys are sent or queried,
 * followMapping reads the pending mapping notices and reloads what others have changed: the keymap
 * with the typist's pool, or just the modifier list. Single keys go straight to XTest and are
 * noted in `held`; text is converted character by character and handed to the typist in runs,
 * broken where a control character needs a real key. Keys and text share the connection, so the
 * server sees them in the order they were issued.
 */
#include "platform/x11/x11_desktop.h"

#include <X11/extensions/XTest.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "platform/x11/unicode_typist.h"
#include "platform/x11/window_lookup.h"
#include "text/cp932.h"
#include "text/sjis_char_separator.h"

namespace Tsumiki {
namespace {

// The keysym for a Unicode character is this base plus the code point: U+3042 gives 0x1003042.
constexpr KeySym kUnicodeKeysymBase = 0x1000000;
constexpr int kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D;

// Code points of UTF-8 text that is known to be well formed (it comes from the converter).
std::vector<unsigned long> codePoints(const std::string& utf8) {
  std::vector<unsigned long> points;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload: E3 81 82 has length 3, so 0xE3 & 0x0F = 3, and two
    // steps of six bits give 0xC1, then 0x3042.
    unsigned long point = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < utf8.size(); ++k) {
      point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    points.push_back(point);
    i += length;
  }
  return points;
}

}  // namespace

X11Desktop::X11Desktop(const std::string& displayName) {
  connection = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!connection) {
    throw std::runtime_error("x11: cannot open display \"" +
                             (displayName.empty() ? std::string("$DISPLAY") : displayName) + "\"");
  }
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(connection, &event, &error, &major, &minor)) {
    XCloseDisplay(connection);
    throw std::runtime_error("x11: the X server has no XTEST extension");
  }
  xkbEventBase = watchKeymapChanges(connection);
  // DisplayString gives the resolved name, so the typist's second connection reaches the same
  // server even when displayName is empty.
  typist = std::make_unique<UnicodeTypist>(connection, DisplayString(connection));
  reloadKeymap();
}

X11Desktop::~X11Desktop() {
  // The typist's destructor unbinds its keycodes through this connection, so it must go first.
  typist.reset();
  XCloseDisplay(connection);
}

void X11Desktop::reloadKeymap() {
  keymap.load(connection);
  std::vector<KeySym> current(256, NoSymbol);
  for (int code = 0; code < 256; ++code) current[code] = keymap.unshiftedKeysym(code);
  typist->setPool(keymap.spareKeycodes(), current);
  reloadModifiers();
}

void X11Desktop::reloadModifiers() {
  modifierKeys.clear();
  XModifierKeymap* modifiers = XGetModifierMapping(connection);
  if (!modifiers) return;
  for (int index = 0; index < 8; ++index) {
    if (index == LockMapIndex) continue;
    for (int k = 0; k < modifiers->max_keypermod; ++k) {
      // One row of max_keypermod entries per modifier, padded with 0: with 4 per row, Control's
      // second key is at 2 * 4 + 1 = 9.
      KeyCode code = modifiers->modifiermap[index * modifiers->max_keypermod + k];
      if (code) modifierKeys.push_back(code);
    }
  }
  XFreeModifiermap(modifiers);
}

// Drains the queue before acting, so a burst of notices costs one reload. A notice with count 0 is
// never the typist's own.
void X11Desktop::followMapping() {
  bool changed = false, modifiersChanged = false;
  while (XPending(connection)) {
    XEvent event;
    XNextEvent(connection, &event);
    int first = 0, count = 0;
    // The server tells of the modifier map for the keycodes it rebinds for us too.
    if (isModifierMapChange(event, xkbEventBase, first, count))
      modifiersChanged = modifiersChanged || !typist->ownsRange(first, count);
    if (!isKeymapChange(event, xkbEventBase, first, count)) continue;
    // Our own binding of spare keycodes changes nothing else.
    changed = changed || !typist->ownsRange(first, count);
  }
  if (changed) reloadKeymap();
  if (modifiersChanged && !changed) reloadModifiers();
}

void X11Desktop::sendKey(int vk, bool up) {
  followMapping();
  KeyCode code = keymap.keycodeForVk(vk);
  if (!code) return;
  if (!up && held[code]) {
    // Keyboard's guard may have let the key go while this program did not answer.
    char keys[32];
    XQueryKeymap(connection, keys);
    // Bit code % 8 of byte code / 8: keycode 38 is bit 6 of byte 4. If the server shows the key
    // up, the press is sent again.
    if (keys[code / 8] & (1 << (code % 8))) return;
  }
  held[code] = !up;
  XTestFakeKeyEvent(connection, code, up ? False : True, CurrentTime);
  XFlush(connection);
}

bool X11Desktop::isKeyReleased(int vk) {
  followMapping();
  char keys[32];
  XQueryKeymap(connection, keys);
  for (KeyCode code : keymap.keycodesForVk(vk)) {
    if (keys[code / 8] & (1 << (code % 8))) return false;
  }
  return true;
}

// Leaves `held` alone, since the key is up again at once, and leaves flushing to the caller.
void X11Desktop::tapVk(int vk) {
  KeyCode code = keymap.keycodeForVk(vk);
  if (!code) return;
  XTestFakeKeyEvent(connection, code, True, CurrentTime);
  XTestFakeKeyEvent(connection, code, False, CurrentTime);
}

void X11Desktop::sendImeChars(const std::string& text) {
  followMapping();
  // Characters as the item model splits Shift_JIS.
  const std::vector<std::string> characters = TSjisCharSeparator::split(text);
  if (characters.empty()) return;

  // Held modifiers would change what the focused client makes of the keys. Only the tool's own
  // keys are down on its keyboard (physical ones are grabbed), and it knows which those are.
  std::vector<KeyCode> heldModifiers;
  for (KeyCode code : modifierKeys) {
    if (held[code]) heldModifiers.push_back(code);
  }
  // `held` keeps its bits here, because the same keys are pressed again below.
  for (KeyCode code : heldModifiers) XTestFakeKeyEvent(connection, code, False, CurrentTime);

  std::vector<KeySym> run;
  bool afterReturn = false;
  for (const std::string& character : characters) {
    std::optional<std::string> utf8 = cp932ToUtf8(character);
    if (!utf8) continue;
    for (unsigned long point : codePoints(*utf8)) {
      // CR LF is one Return: the LF after a CR gets no key, while a lone LF does.
      int control = point == '\r' || (point == '\n' && !afterReturn) ? kVkReturn
                    : point == '\t'                                  ? kVkTab
                    : point == '\b'                                  ? kVkBack
                                                                     : 0;
      afterReturn = point == '\r';
      if (point < 0x20 || point == 0x7F) {
        if (!control) continue;
        // The characters before the control key must go out first to keep the text's order.
        typist->type(run);
        run.clear();
        tapVk(control);
        continue;
      }
      run.push_back(kUnicodeKeysymBase + point);
    }
  }
  if (!typist->type(run)) {
    static bool told = false;
    if (!told) fprintf(stderr, "x11: no spare keycode to type text with; text dropped\n");
    told = true;
  }
  for (KeyCode code : heldModifiers) XTestFakeKeyEvent(connection, code, True, CurrentTime);
  XFlush(connection);
}

Window X11Desktop::foregroundWindow() { return Tsumiki::foregroundWindow(connection); }
Window X11Desktop::focusWindow() { return Tsumiki::focusWindow(connection); }

}  // namespace Tsumiki
