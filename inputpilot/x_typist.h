// InputPilot's own X connection: registers the message atoms and types keys through XTest.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <vector>

namespace InputPilot {

class XTypist {
 public:
  XTypist() = default;
  ~XTypist();
  XTypist(const XTypist&) = delete;
  XTypist& operator=(const XTypist&) = delete;

  // Connects to $DISPLAY and checks for XTest; false with a one-line reason otherwise.
  bool open(std::string& error);
  bool isOpen() const { return display != nullptr; }
  std::string displayName() const { return display ? DisplayString(display) : ""; }
  void close();

  // The atom registered under `name` (created when new), 0 without a connection.
  unsigned long atom(const std::string& name);

  // Types the printable ASCII `keys` as key presses and releases (with Shift where the key
  // needs it), so an input method composes them.
  void typeAscii(const std::string& keys);
  // Types one character that no key of the keyboard produces, through a spare keycode bound
  // to its keysym for the moment.
  void typeCharacter(char32_t codePoint);
  // Waits for the server to have the keys, and gives spare keycodes back their old keysyms.
  void finish();

 private:
  void tap(unsigned keycode, bool shift);
  struct Spare {
    unsigned keycode;
    std::chrono::steady_clock::time_point lastPress;
    bool bound;
  };

  Display* display = nullptr;
  std::vector<Spare> spares;
  std::size_t nextSpare = 0;
  unsigned shiftKeycode = 0;
};

}  // namespace InputPilot
