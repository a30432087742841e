#include "tests/inputpilot/framework_session.h"
#include "tests/support/desktop_unavailable.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "inputpilot/dbus_link.h"

extern char** environ;

namespace InputPilot::Testing {
namespace {

namespace fs = std::filesystem;

bool hasProgram(const std::string& name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (access((std::string(dir) + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

std::string readLine(int fd, std::chrono::milliseconds timeout) {
  std::string line;
  auto until = std::chrono::steady_clock::now() + timeout;
  char c;
  while (std::chrono::steady_clock::now() < until) {
    ssize_t n = read(fd, &c, 1);
    if (n <= 0) break;
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

}  // namespace

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

std::string toShiftJis(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 converter");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  char* to = out.data();
  std::size_t inLeft = utf8.size(), outLeft = out.size();
  std::size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("not CP932: " + utf8);
  out.resize(out.size() - outLeft);
  return out;
}

std::string missingPackage(const std::string& framework) {
  const std::string lib = "/usr/lib/x86_64-linux-gnu/";
  if (!hasProgram("Xvfb")) return "xvfb (Xvfb) is not installed";
  if (!hasProgram("dbus-daemon")) return "dbus (dbus-daemon) is not installed";
  if (!fs::exists(TEXT_FIELD_APP)) return "the text field application was not built (GTK3)";
  if (framework == "fcitx5") {
    if (!hasProgram("fcitx5")) return "fcitx5 is not installed";
    if (!fs::exists(lib + "fcitx5/anthy.so")) return "fcitx5-anthy is not installed";
    if (!fs::exists(lib + "gtk-3.0/3.0.0/immodules/im-fcitx5.so"))
      return "fcitx5-frontend-gtk3 is not installed";
  } else {
    if (!hasProgram("ibus-daemon")) return "ibus is not installed";
    if (!fs::exists("/usr/share/ibus/component/anthy.xml")) return "ibus-anthy is not installed";
    if (!fs::exists(lib + "gtk-3.0/3.0.0/immodules/im-ibus.so"))
      return "ibus-gtk3 is not installed";
  }
  return "";
}

FrameworkSession::FrameworkSession(const std::string& framework) {
  char dir[] = "/tmp/inputpilot-ime-XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("cannot make a temporary directory");
  root = dir;
  for (const char* sub : {"home/.config", "home/.cache", "home/.local/share", "run"})
    fs::create_directories(root + "/" + sub);
  chmod((root + "/run").c_str(), 0700);
  setenv("HOME", (root + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root + "/home/.cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  unsetenv("IBUS_ADDRESS");
  // ibus-anthy is a Python program for Debian's python3, whatever else PATH holds.
  const char* path = std::getenv("PATH");
  setenv("PATH", (std::string("/usr/bin:/bin:") + (path ? path : "")).c_str(), 1);
  const char* module = framework == "fcitx5" ? "fcitx" : "ibus";
  setenv("GTK_IM_MODULE", module, 1);
  setenv("XMODIFIERS", (std::string("@im=") + module).c_str(), 1);
  try {
    startXvfb();
    startBus();
    if (framework == "fcitx5")
      startFcitx5();
    else
      startIbus();
    startApp(framework);
  } catch (...) {
    stop();
    throw;
  }
}

FrameworkSession::~FrameworkSession() { stop(); }

void FrameworkSession::stop() {
  if (display) XCloseDisplay(static_cast<Display*>(display));
  display = nullptr;
  for (auto it = children.rbegin(); it != children.rend(); ++it) kill(*it, SIGTERM);
  for (int pid : children) {
    for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(10ms);
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  children.clear();
  if (reader.joinable()) reader.join();
  if (!root.empty() && !std::getenv("INPUTPILOT_KEEP_SESSION")) fs::remove_all(root);
  root.clear();
}

void FrameworkSession::killDisplay() {
  // Closed first: Xlib ends the process when a connection finds its server gone.
  if (display) XCloseDisplay(static_cast<Display*>(display));
  display = nullptr;
  if (displayPid > 0) kill(displayPid, SIGKILL);
}

void FrameworkSession::restartIbus() {
  kill(frameworkPid, SIGTERM);
  waitpid(frameworkPid, nullptr, 0);
  children.erase(std::remove(children.begin(), children.end(), frameworkPid), children.end());
  fs::remove_all(root + "/home/.config/ibus/bus");
  startIbus();
}

int FrameworkSession::spawn(const std::vector<std::string>& argv, int* stdoutFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int out[2] = {-1, -1};
  std::string log = root + "/" + fs::path(argv[0]).filename().string() + ".log";
  if (stdoutFd) {
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  }
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (stdoutFd) {
    close(out[1]);
    *stdoutFd = out[0];
  }
  if (failed) throw std::runtime_error("cannot start " + argv[0]);
  children.push_back(pid);
  return pid;
}

void FrameworkSession::startXvfb() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string log = root + "/Xvfb.log";
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT, 0600);
  std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-noreset",    "-nolisten",
                        "tcp",  "-screen",    "0",        "1024x768x24", nullptr};
  pid_t pid = 0;
  int failed = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (failed) throw std::runtime_error("cannot start Xvfb");
  children.push_back(pid);
  displayPid = pid;
  std::string number = readLine(fds[0], 10s);
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb gave no display number");
  setenv("DISPLAY", (":" + number).c_str(), 1);
  display = XOpenDisplay(nullptr);
  if (!display) throw std::runtime_error("cannot open Xvfb display :" + number);
}

void FrameworkSession::startBus() {
  int out = -1;
  spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}, &out);
  std::string address = readLine(out, 10s);
  close(out);
  if (address.empty()) Tsumiki::Testing::desktopUnavailable("dbus-daemon gave no address");
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

void FrameworkSession::startFcitx5() {
  fs::create_directories(root + "/home/.config/fcitx5");
  std::ofstream(root + "/home/.config/fcitx5/profile")
      << "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=anthy\n\n"
         "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
         "[Groups/0/Items/1]\nName=anthy\nLayout=\n\n[GroupOrder]\n0=Default\n";
  frameworkPid = spawn({"fcitx5", "--disable=all",
                        "--enable=dbus,dbusfrontend,xcb,keyboard,anthy,kimpanel,classicui"});
  DBusLink link;
  std::string error;
  if (!link.openSession(error)) throw std::runtime_error(error);
  if (!waitUntil([&] { return link.nameHasOwner("org.fcitx.Fcitx5"); }, 15s))
    Tsumiki::Testing::desktopUnavailable("fcitx5 did not come up on the bus (see " + root +
                                         "/fcitx5.log)");
}

void FrameworkSession::startIbus() {
  // ibus-anthy starts in Latin input mode unless told otherwise; a user who types Japanese
  // sets hiragana, and so does this session (dconf, through the private bus).
  int out = -1;
  spawn({"gsettings", "set", "org.freedesktop.ibus.engine.anthy.common", "input-mode", "0"}, &out);
  int gsettings = children.back();
  waitpid(gsettings, nullptr, 0);
  children.pop_back();
  close(out);
  frameworkPid = spawn({"ibus-daemon", "--panel=disable", "--cache=refresh"});
  if (!waitUntil(
          [&] {
            for (const auto& dir : {root + "/home/.config/ibus/bus"})
              if (fs::exists(dir) && !fs::is_empty(dir)) return true;
            return false;
          },
          15s))
    Tsumiki::Testing::desktopUnavailable("ibus-daemon wrote no address (see " + root +
                                         "/ibus-daemon.log)");
}

void FrameworkSession::startApp(const std::string& framework) {
  int out = -1;
  spawn({TEXT_FIELD_APP}, &out);
  reader = std::thread([this, out] { readApp(out); });
  {
    std::unique_lock<std::mutex> lock(mutex);
    if (!changed.wait_for(lock, 15s, [&] { return window != 0; }))
      Tsumiki::Testing::desktopUnavailable("the text field application did not start");
  }
  if (framework != "fcitx5") return;
  // The field's input context reaches fcitx5 a moment after the window shows.
  DBusLink link;
  std::string error;
  if (!link.openSession(error)) throw std::runtime_error(error);
  // Now and then the field takes the focus before its input context is known to fcitx5, which
  // then never hears of it: move the focus away and back until fcitx5 sees it.
  auto lastNudge = std::chrono::steady_clock::now();
  if (!waitUntil(
          [&] {
            std::string info;
            stringArg(link.call("org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1",
                                "DebugInfo")
                          .get(),
                      info);
            if (info.find("focus:1") != std::string::npos) return true;
            if (std::chrono::steady_clock::now() - lastNudge > 2s) {
              XSetInputFocus(static_cast<Display*>(display), PointerRoot, RevertToPointerRoot,
                             CurrentTime);
              XSetInputFocus(static_cast<Display*>(display), window, RevertToParent, CurrentTime);
              XSync(static_cast<Display*>(display), False);
              lastNudge = std::chrono::steady_clock::now();
            }
            return false;
          },
          15s))
    Tsumiki::Testing::desktopUnavailable("the text field's input context never had fcitx5's focus");
}

void FrameworkSession::readApp(int fd) {
  FILE* in = fdopen(fd, "r");
  char buffer[4096];
  while (in && std::fgets(buffer, sizeof buffer, in)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::lock_guard<std::mutex> lock(mutex);
    if (line.rfind("ready ", 0) == 0)
      window = std::stoul(line.substr(6), nullptr, 16);
    else if (line.rfind("commit ", 0) == 0)
      commits += line.substr(7);
    else if (line.rfind("preedit", 0) == 0)
      composing = line.size() > 8 ? line.substr(8) : "";
    changed.notify_all();
  }
  if (in) std::fclose(in);
}

std::string FrameworkSession::committed() const {
  std::lock_guard<std::mutex> lock(mutex);
  return commits;
}

std::string FrameworkSession::preedit() const {
  std::lock_guard<std::mutex> lock(mutex);
  return composing;
}

void FrameworkSession::clear() {
  std::lock_guard<std::mutex> lock(mutex);
  commits.clear();
}

bool FrameworkSession::waitForCommitted(const std::string& text,
                                        std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex);
  return changed.wait_for(lock, timeout, [&] { return commits == text; });
}

bool FrameworkSession::waitForPreedit(const std::string& text,
                                      std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex);
  return changed.wait_for(lock, timeout, [&] { return composing == text; });
}

unsigned long FrameworkSession::existingAtom(const std::string& name) const {
  return XInternAtom(static_cast<Display*>(display), name.c_str(), True);
}

void FrameworkSession::type(const std::string& ascii) {
  Display* d = static_cast<Display*>(display);
  for (char c : ascii) {
    KeyCode code = XKeysymToKeycode(d, static_cast<unsigned char>(c));
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
  }
  XSync(d, False);
}

void FrameworkSession::pressReturn() {
  Display* d = static_cast<Display*>(display);
  KeyCode code = XKeysymToKeycode(d, XK_Return);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XSync(d, False);
}

}  // namespace InputPilot::Testing
