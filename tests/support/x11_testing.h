// What the X tests (and the demonstration and the benchmark) need around the system: a private
// X server (xvfb_server.h), a window manager, a keyboard that types as a person would, a client
// that receives text, and a window that records client messages. Each object has its own X
// connection; none is thread-safe unless said so. Failures to set up throw std::runtime_error with
// a one-line reason.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"
#include "tests/support/xvfb_server.h"

namespace Tsumiki::Testing {

// openbox, with its own default settings (click to focus), managing `displayName`; the
// constructor returns once it has taken the screen (throws when it does not within 10 s).
class WindowManager {
 public:
  explicit WindowManager(const std::string& displayName);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  std::unique_ptr<ChildProcess> process;
};

// A second master device whose XTEST keyboard injects keys: to the server these are keys of
// another keyboard, not the tool's own. Keys are given as VK codes and go to the window that
// has the core keyboard's focus when followCoreFocus() was last called.
class HarnessKeyboard {
 public:
  explicit HarnessKeyboard(const std::string& displayName);
  ~HarnessKeyboard();  // removes the master device again
  HarnessKeyboard(const HarnessKeyboard&) = delete;
  HarnessKeyboard& operator=(const HarnessKeyboard&) = delete;

  // Gives the harness master the focus the core keyboard has now.
  void followCoreFocus();
  // Reads the core keyboard mapping again (after a layout change).
  void reloadKeymap();
  // A VK no key of the current layout produces throws.
  void press(int vk);
  void release(int vk);
  void tap(int vk);
  // The keycode `vk` is typed with (0 when no key produces it).
  unsigned keycodeOf(int vk) const { return vk > 0 && vk < 256 ? keycodeOfVk[vk] : 0; }

  int masterKeyboardId() const { return keyboardId; }
  int xtestKeyboardId() const { return xtestId; }

 private:
  void fake(int vk, bool down);

  Display* display = nullptr;
  std::string displayName;
  std::array<unsigned char, 256> keycodeOfVk{};
  int pointerId = 0;
  int keyboardId = 0;
  int xtestId = 0;
};

// A plain Xlib client with an input context that records the text it is typed (UTF-8), counts
// the key presses it sees and tracks which keys it holds down (with detectable autorepeat, so
// a release means the key really came up). Runs its own event thread; the readers are
// thread-safe.
class ReceiverClient {
 public:
  explicit ReceiverClient(const std::string& displayName);
  ~ReceiverClient();
  ReceiverClient(const ReceiverClient&) = delete;
  ReceiverClient& operator=(const ReceiverClient&) = delete;

  Window window() const { return win; }
  // Makes its window the core keyboard's focus and waits until it is.
  void focus();
  std::string text() const;
  int keyPresses() const;
  // Whether the last event for `keycode` was a press, and how many releases it got.
  bool keyHeld(unsigned keycode) const;
  int keyReleases(unsigned keycode) const;
  void clear();
  // Waits until the text received equals `expected`.
  bool waitForText(const std::string& expected, std::chrono::milliseconds timeout = 5s) const;
  // When the text last grew (steady clock).
  std::chrono::steady_clock::time_point lastTextAt() const;
  // Called on the client's thread with the text of each key press as it arrives.
  void onText(std::function<void(const std::string&)> listener);

 private:
  void run();
  void stopThread();

  Display* display = nullptr;
  Window win = 0;
  int wakeFd[2] = {-1, -1};
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::string received;
  std::chrono::steady_clock::time_point receivedAt;
  int presses = 0;
  std::array<bool, 256> held{};
  std::array<int, 256> releases{};
  bool mapped = false;
  std::function<void(const std::string&)> listener;
  std::thread thread;
};

// An unmapped window that takes ClientMessages of one type (for example the key message of a
// keyboard hook) and hands each to `handler` on the window's own thread, in arrival order.
class MessageWindow {
 public:
  using Handler = std::function<void(const std::array<long, 5>& data)>;
  MessageWindow(const std::string& displayName, Atom messageType, Handler handler);
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  Window window() const { return win; }

 private:
  void run();

  Display* display = nullptr;
  Window win = 0;
  Atom type;
  Handler handler;
  int wakeFd[2] = {-1, -1};
  std::thread thread;
};

}  // namespace Tsumiki::Testing
