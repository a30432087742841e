// The one seam between the item model and the desktop. Items never talk to X11, fcitx5, the
// input method framework or the windows directly: they call the current Desktop, which is the
// x11 backend in the X11 program, the fcitx5 backend inside fcitx5, the win32 backend on
// Windows, and the recording backend in tests and tsumiki-replay.
#pragma once

#include <string>

namespace Tsumiki {

// Requests for the input method of the focused application (command codes of InputPilot).
enum class ImeRequest { On = 1, Off = 2, AlphaNumeric = 3, Native = 4 };

// Requests for the program's own windows.
enum class FrameRequest { Show, Hide, Regist };

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Synthesises one keystroke of virtual-key `vk` (0..255) for whichever window has the focus.
  virtual void sendKey(int vk, bool up) = 0;
  // True when `vk` is not down in the keyboard state the tool's own keystrokes change.
  virtual bool isKeyReleased(int vk) = 0;
  // Types Shift_JIS `text` into the focused window as committed characters; returns after the
  // whole text has been handed to the desktop. Called also for an empty text.
  virtual void sendImeChars(const std::string& text) = 0;
  // Input-method state of the focused application; the request is carried out or ignored.
  virtual void setImeStatus(ImeRequest request) = 0;
  // One Shift_JIS character (or the rest of a text) into the input method's composition.
  virtual void inputIme(const std::string& text) = 0;
  // Show, hide the main window, or open a word registration window.
  virtual void frameRequest(FrameRequest request) = 0;
};

// The backend in use. Until one is installed, a Desktop that does nothing answers (every key
// reads as released), so the item model never dereferences nothing.
Desktop& currentDesktop();
// Installs `desktop` (not owned; nullptr restores the idle one) and returns the previous one.
Desktop* setCurrentDesktop(Desktop* desktop);

}  // namespace Tsumiki
