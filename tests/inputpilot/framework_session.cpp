#include "tests/inputpilot/framework_session.h"
#include "tests/support/desktop_unavailable.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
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


namespace InputPilot::Testing {
namespace {

namespace fs = std::filesystem;
using Tsumiki::Testing::ChildProcess;
using Tsumiki::Testing::LaunchOptions;

bool hasProgram(const std::string& name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (access((std::string(dir) + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace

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
    Tsumiki::Testing::XvfbOptions server;
    server.log = root + "/Xvfb.log";
    xvfb = std::make_unique<Tsumiki::Testing::XvfbServer>(server);
    xvfb->exportDisplay();
    display = XOpenDisplay(nullptr);
    if (!display) throw std::runtime_error("cannot open Xvfb display " + xvfb->displayName());
    // The user's bus starts a framework asked for by name: a test sees whether a request
    // brings back one that was quit. dconf keeps the settings gsettings writes.
    Tsumiki::Testing::DbusSessionOptions busOptions;
    busOptions.folder = root + "/run";
    busOptions.services = {"ca.desrt.dconf"};
    if (framework == "fcitx5") busOptions.services.push_back("org.fcitx.Fcitx5");
    try {
      bus = std::make_unique<Tsumiki::Testing::DbusSession>(busOptions);
    } catch (const std::runtime_error& error) {
      Tsumiki::Testing::desktopUnavailable(error.what());
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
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
  while (!children.empty()) {
    children.back()->stop(SIGTERM, 2s);
    children.pop_back();
  }
  framework = nullptr;
  if (reader.joinable()) reader.join();
  bus.reset();
  xvfb.reset();
  if (!root.empty() && !std::getenv("INPUTPILOT_KEEP_SESSION")) fs::remove_all(root);
  root.clear();
}

void FrameworkSession::killDisplay() {
  // Closed first: Xlib ends the process when a connection finds its server gone.
  if (display) XCloseDisplay(static_cast<Display*>(display));
  display = nullptr;
  if (xvfb) xvfb->kill();
}

void FrameworkSession::restartIbus() {
  for (auto it = children.begin(); it != children.end(); ++it) {
    if (it->get() != framework) continue;
    framework->stop(SIGTERM, 5s);
    children.erase(it);
    break;
  }
  framework = nullptr;
  fs::remove_all(root + "/home/.config/ibus/bus");
  startIbus();
}

ChildProcess& FrameworkSession::spawn(const std::vector<std::string>& argv, bool pipeStdout) {
  LaunchOptions launch;
  launch.argv = argv;
  launch.log = root + "/" + fs::path(argv[0]).filename().string() + ".log";
  launch.pipeStdout = pipeStdout;
  children.push_back(std::make_unique<ChildProcess>(launch));
  return *children.back();
}

void FrameworkSession::startFcitx5() {
  fs::create_directories(root + "/home/.config/fcitx5");
  std::ofstream(root + "/home/.config/fcitx5/profile")
      << "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=anthy\n\n"
         "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
         "[Groups/0/Items/1]\nName=anthy\nLayout=\n\n[GroupOrder]\n0=Default\n";
  framework = &spawn({"fcitx5", "--disable=all",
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
  LaunchOptions gsettings;
  gsettings.argv = {"gsettings", "set", "org.freedesktop.ibus.engine.anthy.common", "input-mode",
                    "0"};
  gsettings.log = root + "/gsettings.log";
  Tsumiki::Testing::runProgram(gsettings, 30s);
  framework = &spawn({"ibus-daemon", "--panel=disable", "--cache=refresh"});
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
  // The reader keeps a descriptor of its own: it reads to the end while the process is stopped.
  const int out = dup(spawn({TEXT_FIELD_APP}, true).stdoutFd());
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
