// The real desktop: keystrokes through XTest, key state from the server, text typed as
// Unicode characters into the focused window. Input-method and window requests are not this
// backend's: the desktop program puts it together with InputPilot and its own windows.
#pragma once

#include <X11/Xlib.h>

#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/x11/keymap.h"

namespace Tsumiki {

class UnicodeTypist;

class X11Desktop : public Desktop {
 public:
  // Opens its own connection to `displayName` (empty: $DISPLAY); throws std::runtime_error
  // when it cannot, or when the server lacks XTest. Use from one thread only.
  explicit X11Desktop(const std::string& displayName = "");
  ~X11Desktop() override;
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  // A VK no key of the current layout produces is dropped. A press of a key the tool already
  // holds is dropped too: the server repeats held keys itself, and reported repeats would
  // repeat it twice over.
  void sendKey(int vk, bool up) override;
  bool isKeyReleased(int vk) override;
  // Modifier keys the tool holds are released around the text and pressed again after it.
  void sendImeChars(const std::string& text) override;
  // Not this backend's (see above): they do nothing.
  void setImeStatus(ImeRequest) override {}
  void inputIme(const std::string&) override {}
  void frameRequest(FrameRequest) override {}

  Window foregroundWindow();
  Window focusWindow();
  Display* display() const { return connection; }

 private:
  // Reads pending events; a mapping change by anyone else reloads the keymap.
  void followMapping();
  void reloadKeymap();
  // The keycodes of the modifier map but Lock's, kept until the map changes.
  void reloadModifiers();
  void tapVk(int vk);

  Display* connection = nullptr;
  int xkbEventBase = -1;
  Keymap keymap;
  std::bitset<256> held;  // keycodes the tool has pressed and not released
  std::vector<KeyCode> modifierKeys;
  std::unique_ptr<UnicodeTypist> typist;
};

}  // namespace Tsumiki
