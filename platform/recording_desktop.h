// Recording backend: keeps every effect on the desktop in order, and a keyboard state that the
// keystrokes it is asked to send (and setKeyState) change. Used by unit tests and tsumiki-replay.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace Tsumiki {

struct DesktopEffect {
  enum class Kind { Key, Text, ImeStatus, ImeInput, Frame };
  Kind kind = Kind::Key;
  int vk = 0;        // Key
  bool up = false;   // Key
  std::string text;  // Text, ImeInput (Shift_JIS)
  ImeRequest ime = ImeRequest::On;
  FrameRequest frame = FrameRequest::Show;

  explicit DesktopEffect(Kind kind) : kind(kind) {}
  bool operator==(const DesktopEffect& other) const;
  // One line as tsumiki-replay prints it; Shift_JIS text is given converted by `toUtf8`.
  std::string describe(const std::function<std::string(const std::string&)>& toUtf8) const;
};

class RecordingDesktop : public Desktop {
 public:
  void sendKey(int vk, bool up) override;
  bool isKeyReleased(int vk) override;
  void sendImeChars(const std::string& text) override;
  void setImeStatus(ImeRequest request) override;
  void inputIme(const std::string& text) override;
  void frameRequest(FrameRequest request) override;

  // Models a key held down elsewhere (no effect is recorded).
  void setKeyState(int vk, bool down);

  const std::vector<DesktopEffect>& effects() const { return recorded; }
  void clear() { recorded.clear(); }
  // Called with each effect as it happens, after it is recorded.
  void onEffect(std::function<void(const DesktopEffect&)> listener) { this->listener = listener; }

  static DesktopEffect key(int vk, bool up);
  static DesktopEffect text(const std::string& text);

 private:
  void record(DesktopEffect effect);

  std::vector<DesktopEffect> recorded;
  std::array<bool, 256> keyDown{};
  std::function<void(const DesktopEffect&)> listener;
};

// Installs a desktop for the lifetime of the guard and restores the previous one.
class ScopedDesktop {
 public:
  explicit ScopedDesktop(Desktop& desktop) : previous(setCurrentDesktop(&desktop)) {}
  ~ScopedDesktop() { setCurrentDesktop(previous); }
  ScopedDesktop(const ScopedDesktop&) = delete;
  ScopedDesktop& operator=(const ScopedDesktop&) = delete;

 private:
  Desktop* previous;
};

}  // namespace Tsumiki
