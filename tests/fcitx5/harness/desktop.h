// A test desktop with fcitx5 on it, brought up by the test itself and torn down by the
// destructor: X11 (Xvfb) or Wayland (a headless sway run as an unprivileged user), a private
// D-Bus session bus that starts no services, fcitx5 with a fresh profile and configuration,
// and one persistent test keyboard. Fields (field.h) are opened on it one at a time.
//
// When the desktop does not come up (a server, the bus, fcitx5, the keyboard or a field that
// never appears within its time), the test program ends with exit code 75 after tearing
// down every desktop (the test runner retries that code only), unless exitOnFailure is false,
// when Unavailable is thrown instead. Nothing of the process's own environment is changed.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/fcitx5/harness/field.h"
#include "tests/fcitx5/harness/test_keyboard.h"
#include "tests/support/child_process.h"
#include "tests/support/dbus_session.h"
#include "tests/support/desktop_unavailable.h"
#include "tests/support/xvfb_server.h"

namespace InputPilot {
class DBusLink;
}

namespace Tsumiki::Fcitx5Testing {

// The exit code of a test whose desktop did not come up.
using Testing::ChildProcess;
using Testing::kDesktopUnavailable;
using Testing::LaunchOptions;
using Testing::logTail;
using Testing::readLine;

struct Unavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class DesktopKind { X11, Wayland };

struct DesktopOptions {
  DesktopKind kind = DesktopKind::X11;
  // Wayland only: also an Xwayland server (its display in DISPLAY for clients and fcitx5,
  // which then serves XIM there too), for X11 clients such as the "xterm" field.
  bool xwayland = false;
  // Wayland only: xkb options of the test keyboard's keymap, which the compositor uses for it
  // ("caps:none": Caps Lock locks nothing).
  std::string keyboardOptions;
  // Searched for addon libraries before the system's fcitx5 folder (FCITX_ADDON_DIRS).
  std::vector<std::string> addonDirs;
  // Searched for fcitx5/addon/*.conf and fcitx5/inputmethod/*.conf before /usr/share.
  std::vector<std::string> dataDirs;
  // Input methods of the profile after keyboard-us (for example "anthy"), and the one that
  // is on; when it is not keyboard-us, input contexts start with it active.
  std::vector<std::string> inputMethods;
  std::string defaultInputMethod = "keyboard-us";
  // Addons enabled beside the frontends, keyboard and the input methods above; "all" for
  // every addon found.
  std::vector<std::string> addons;
  // Files written under XDG_CONFIG_HOME before each start of fcitx5 (relative path, text),
  // for example {"fcitx5/conf/anthy.conf", "..."}; a "fcitx5/config" here replaces the
  // harness's own (whose trigger keys use no lone Shift).
  std::vector<std::pair<std::string, std::string>> configFiles;
  // Extra environment of fcitx5 (NAME=VALUE) and extra arguments.
  std::vector<std::string> fcitx5Environment;
  std::vector<std::string> fcitx5Arguments;
  // Bound of every wait while bringing things up.
  std::chrono::milliseconds timeout = std::chrono::seconds(20);
  bool exitOnFailure = true;
};

class Fcitx5Desktop {
 public:
  explicit Fcitx5Desktop(DesktopOptions options = {});
  ~Fcitx5Desktop();
  Fcitx5Desktop(const Fcitx5Desktop&) = delete;
  Fcitx5Desktop& operator=(const Fcitx5Desktop&) = delete;

  DesktopKind kind() const { return options.kind; }
  // The temporary folder holding everything of this desktop (logs: *.log).
  const std::string& root() const { return rootDir; }
  std::string configHome() const { return rootDir + "/home/.config"; }
  std::string dataHome() const { return rootDir + "/home/.local/share"; }
  // The environment clients of this desktop run with (NAME=VALUE): the display, the bus,
  // HOME and the XDG folders.
  const std::vector<std::string>& clientEnvironment() const { return environment; }
  std::string busAddress() const { return bus; }
  std::string displayName() const { return display; }  // ":N" or the Wayland socket path

  // Opens a field of `kind` (field.sh: gtk3, gtk3-xim, gtk3-text-input, qt5) and returns
  // once fcitx5 has its input context in focus. Close the previous field first.
  std::unique_ptr<Field> openField(const std::string& kind);
  TestKeyboard& keyboard();

  // fcitx5 itself: its pid, whether it runs, what it wrote (stdout and stderr).
  pid_t fcitx5Pid() const { return fcitx5 ? fcitx5->pid() : -1; }
  pid_t serverPid() const {  // Xvfb or sway
    return xvfb ? xvfb->pid() : server ? server->pid() : -1;
  }
  bool fcitx5Running() { return fcitx5 && fcitx5->running(); }
  std::string fcitx5Log() const;
  // Ends fcitx5 with `signal` and returns its wait status (nullopt if it had gone already).
  std::optional<int> stopFcitx5(int signal = SIGTERM, std::chrono::milliseconds grace = 5s);
  // Starts fcitx5 again with fresh copies of the profile and configuration, and waits for it.
  void startFcitx5();
  // The name of the input method of the focused input context (org.fcitx.Fcitx5), "" if
  // fcitx5 does not answer.
  std::string currentInputMethod();

  // What the runner should do about a desktop that did not come up: exit 75 or throw.
  [[noreturn]] void unavailable(const std::string& why);
  // Tears down everything (also done by the destructor).
  void stop();

 private:
  void makeFolders();
  void startXvfb();
  void startSway();
  void startXwayland(const std::string& displayFile);
  void startBus();
  void startKeyboard();
  void writeFcitx5Config();
  std::vector<std::string> fcitx5Argv() const;
  std::string debugInfo();
  bool focusIn(unsigned long window);

  DesktopOptions options;
  std::string rootDir;
  std::vector<std::string> environment;
  std::string bus;
  std::string display;
  std::unique_ptr<Testing::XvfbServer> xvfb;
  std::unique_ptr<ChildProcess> server;  // sway
  std::unique_ptr<Testing::DbusSession> busDaemon;
  std::unique_ptr<ChildProcess> fcitx5;
  std::unique_ptr<TestKeyboard> keys;
  std::unique_ptr<InputPilot::DBusLink> link;
  void* xdisplay = nullptr;  // the harness's own X connection, to move the focus
  int fcitx5Starts = 0;
  bool usedXim = false;  // an XIM field was opened
};

}  // namespace Tsumiki::Fcitx5Testing
