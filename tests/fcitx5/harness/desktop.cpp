/*
 * Brings up a private desktop in a temporary folder and runs fcitx5 in it: the session bus first,
 * then Xvfb or a headless sway, then the test keyboard, then fcitx5. The steps add the bus and
 * display addresses to the shared `environment`, which later children are started with, so their
 * order matters. A step that fails ends in unavailable, which either throws after tearing this
 * desktop down or stops every live desktop and ends the process. Once it is up, openField starts a
 * client and returns it when fcitx5 reports a focused input context.
 */
#include "tests/fcitx5/harness/desktop.h"

// Before Xlib, whose macros (None, Bool) break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <glob.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "inputpilot/dbus_link.h"
#include "tests/fcitx5/harness/xim_hang.h"
#include "tests/support/wait_until.h"

extern char** environ;

namespace Tsumiki::Fcitx5Testing {
namespace {

namespace fs = std::filesystem;
using Testing::setVariable;

// The harness asks fcitx5 over D-Bus while it waits: every 10 ms is often enough.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  return Testing::waitUntil(condition, timeout, 10ms);
}

// The constructor adds each desktop and stop() removes it. unavailable needs the list because
// _Exit runs no destructors, so it must stop the other desktops itself.
std::set<Fcitx5Desktop*>& liveDesktops() {
  static std::set<Fcitx5Desktop*> live;
  return live;
}

// This process's environment without anything that names a desktop, a bus, an input method
// or a user's folders.
std::vector<std::string> cleanEnvironment() {
  // These are prefixes. One that ends in "=" drops exactly one variable, so "LANG=" leaves
  // LANGUAGE alone, while "XDG_" and "FCITX_" drop whole families.
  static const char* const dropped[] = {"DISPLAY=",
                                        "WAYLAND_DISPLAY=",
                                        "WAYLAND_SOCKET=",
                                        "DBUS_SESSION_BUS_ADDRESS=",
                                        "GTK_IM_MODULE=",
                                        "QT_IM_MODULE=",
                                        "XMODIFIERS=",
                                        "SDL_IM_MODULE=",
                                        "HOME=",
                                        "XDG_",
                                        "FCITX_",
                                        "GDK_BACKEND=",
                                        "QT_QPA_PLATFORM=",
                                        "SWAYSOCK=",
                                        "I3SOCK=",
                                        "LC_ALL=",
                                        "LC_CTYPE=",
                                        "LANG="};
  std::vector<std::string> out;
  for (char** var = environ; *var; ++var) {
    std::string v(*var);
    bool drop = false;
    for (const char* prefix : dropped) drop = drop || v.rfind(prefix, 0) == 0;
    if (!drop) out.push_back(v);
  }
  return out;
}

std::string join(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  // The separator goes in only once `out` has text: {"a", "b"} with ":" gives "a:b", and an empty
  // list gives "".
  for (const auto& part : parts) out += (out.empty() ? "" : separator) + part;
  return out;
}

void writeFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::trunc);
  out << text;
  // Flushing before the test brings out write errors that would otherwise stay hidden in the
  // buffer until the destructor.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
  chmod(path.c_str(), mode);
}

// A socket file can exist while nobody listens on it, so only a connection that succeeds counts.
// It is closed again at once.
bool socketAnswers(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for the ending zero, which the zeroed `address` supplies; a longer
  // one counts as not answering.
  if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// Lone Shift switches input methods by default; an engine that uses Shift must not lose it.
const char kFcitx5Config[] =
    "[Hotkey]\nEnumerateWithTriggerKeys=True\nEnumerateSkipFirst=False\n\n"
    "[Hotkey/TriggerKeys]\n0=Control+space\n\n[Hotkey/AltTriggerKeys]\n\n"
    "[Hotkey/EnumerateForwardKeys]\n\n[Hotkey/EnumerateBackwardKeys]\n\n"
    "[Hotkey/EnumerateGroupForwardKeys]\n\n[Hotkey/EnumerateGroupBackwardKeys]\n\n"
    "[Hotkey/ActivateKeys]\n\n[Hotkey/DeactivateKeys]\n\n"
    "[Behavior]\nActiveByDefault=%s\nShareInputState=No\nShowInputMethodInformation=False\n"
    "ShowFirstInputMethodInformation=False\n";

}  // namespace

// The desktop registers itself before the first step, so a failure halfway finds it in the list. A
// constructor that throws gets no destructor call, so the cleanup has to come from unavailable.
Fcitx5Desktop::Fcitx5Desktop(DesktopOptions desktopOptions) : options(std::move(desktopOptions)) {
  liveDesktops().insert(this);
  try {
    makeFolders();
    startBus();
    if (options.kind == DesktopKind::X11)
      startXvfb();
    else
      startSway();
    startKeyboard();
    startFcitx5();
  } catch (const Unavailable&) {
    // Thrown by unavailable, which has already called stop(); passing it on unchanged keeps the
    // reason from being wrapped twice.
    throw;
  } catch (const std::exception& e) {
    unavailable(e.what());
  }
}

Fcitx5Desktop::~Fcitx5Desktop() {
  // A test that failed on an XIM field while fcitx5 hangs in its XIM server has shown nothing
  // about the product: the test desktop stopped working (see xim_hang.h).
  if (usedXim && ::testing::Test::HasFailure() && fcitx5 && fcitx5->running()) {
    // The stack has to be read before stop() below ends the process.
    const std::string stack = mainThreadStack(fcitx5->pid());
    if (waitsInXimServer(stack))
      unavailable("fcitx5's XIM server hangs waiting on the X server:\n" + stack);
  }
  stop();
}

// Does not return to its caller: it throws Unavailable when exitOnFailure is off and ends the
// process otherwise. Code after a call to it may rely on that.
void Fcitx5Desktop::unavailable(const std::string& why) {
  std::string where = rootDir;
  if (!options.exitOnFailure) {
    stop();
    throw Unavailable("test desktop: " + why);
  }
  std::fprintf(stderr, "test desktop did not come up: %s\n", why.c_str());
  std::fflush(stdout);
  std::fflush(stderr);
  // Loops over a copy, because stop() erases the desktop from the live set and would invalidate
  // the iterator.
  for (Fcitx5Desktop* desktop : std::set<Fcitx5Desktop*>(liveDesktops())) desktop->stop();
  std::_Exit(kDesktopUnavailable);
}

// May be called again, as the destructor does after unavailable: by then the pointers are null and
// rootDir is empty, so nothing is left to do. fcitx5 goes before the display and the bus, so that
// it can end in its own way while both still answer.
void Fcitx5Desktop::stop() {
  liveDesktops().erase(this);
  keys.reset();
  link.reset();
  if (fcitx5) fcitx5->stop(SIGTERM, 5s);
  fcitx5.reset();
  // Closed before the server goes, since Xlib by default ends the whole process when it finds its
  // connection broken.
  if (xdisplay) XCloseDisplay(static_cast<Display*>(xdisplay));
  xdisplay = nullptr;
  server.reset();
  xvfb.reset();
  busDaemon.reset();
  if (!rootDir.empty()) {
    // Only the presence of the variable counts; even an empty value keeps the folder.
    if (std::getenv("TSUMIKI_HARNESS_KEEP"))
      std::fprintf(stderr, "test desktop kept in %s\n", rootDir.c_str());
    else
      fs::remove_all(rootDir);
  }
  rootDir.clear();
}

void Fcitx5Desktop::makeFolders() {
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char dir[] = "/tmp/tsumiki-fcitx5-XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("cannot make a temporary folder in /tmp");
  // Set as soon as the folder exists, so stop() can remove it if a later step fails.
  rootDir = dir;
  // The compositor's user must reach its own folder inside.
  chmod(dir, 0711);
  for (const char* sub : {"home/.config", "home/.cache", "home/.local/share", "run"})
    fs::create_directories(rootDir + "/" + sub);
  // This becomes XDG_RUNTIME_DIR, which is meant to be open to its owner alone.
  chmod((rootDir + "/run").c_str(), 0700);
  environment = cleanEnvironment();
  const char* path = std::getenv("PATH");
  // The system folders come before the caller's PATH, so their programs win over others of the
  // same name.
  for (const std::string& var :
       {"HOME=" + rootDir + "/home", "XDG_CONFIG_HOME=" + configHome(),
        "XDG_DATA_HOME=" + dataHome(), "XDG_CACHE_HOME=" + rootDir + "/home/.cache",
        "XDG_RUNTIME_DIR=" + rootDir + "/run", std::string("NO_AT_BRIDGE=1"),
        std::string("LANG=C.UTF-8"), std::string("PATH=/usr/bin:/bin:") + (path ? path : "")})
    setVariable(environment, var);
}

void Fcitx5Desktop::startBus() {
  Testing::DbusSessionOptions bus;
  bus.folder = rootDir + "/run";
  bus.environment = environment;
  bus.timeout = options.timeout;
  busDaemon = std::make_unique<Testing::DbusSession>(bus);
  // The local options object hides the member of the same name, hence `this->`.
  this->bus = busDaemon->address();
  setVariable(environment, "DBUS_SESSION_BUS_ADDRESS=" + this->bus);
  // The harness's own connection to the bus: startFcitx5 watches for fcitx5's name on it, and
  // debugInfo and currentInputMethod make their calls through it.
  link = std::make_unique<InputPilot::DBusLink>();
  std::string error;
  if (!link->openAddress(this->bus, error)) throw std::runtime_error("private bus: " + error);
}

void Fcitx5Desktop::startXvfb() {
  Testing::XvfbOptions server;
  server.environment = environment;
  server.log = rootDir + "/Xvfb.log";
  server.timeout = options.timeout;
  server.exitOnFailure = false;
  xvfb = std::make_unique<Testing::XvfbServer>(server);
  display = xvfb->displayName();
  setVariable(environment, "DISPLAY=" + display);
  // The condition also stores the connection. It stays open for focusIn until stop() closes it.
  if (!waitFor([&] { return (xdisplay = XOpenDisplay(display.c_str())) != nullptr; },
               options.timeout))
    throw std::runtime_error("Xvfb display " + display + " does not answer");
}

void Fcitx5Desktop::startSway() {
  // sway refuses to run as root: run it as an unprivileged user with a runtime folder of its
  // own; root's clients reach it by the socket's absolute path.
  uid_t uid = geteuid();
  gid_t gid = getegid();
  std::vector<std::string> argv;
  if (uid == 0) {
    const char* user = std::getenv("TSUMIKI_HARNESS_SWAY_USER");
    passwd* entry = getpwnam(user ? user : "nobody");
    if (!entry) throw std::runtime_error(std::string("no user ") + (user ? user : "nobody"));
    uid = entry->pw_uid;
    gid = entry->pw_gid;
    // setpriv changes the ids and then becomes sway, so the child's pid is sway's own. Linux
    // clears a parent-death signal when a process changes its user, so setpriv has to set it again
    // or sway could outlive a crashed test.
    argv = {"setpriv",
            "--reuid=" + std::to_string(uid),
            "--regid=" + std::to_string(gid),
            "--clear-groups",
            "--pdeathsig",
            "KILL"};
  }
  std::string runtime = rootDir + "/sway-run";
  fs::create_directories(runtime);
  // sway has to own its runtime folder. Without root, uid and gid are this process's own, so the
  // chown changes nothing.
  if (chown(runtime.c_str(), uid, gid) != 0 || chmod(runtime.c_str(), 0700) != 0)
    throw std::runtime_error("cannot give " + runtime + " to uid " + std::to_string(uid));
  std::string config = rootDir + "/sway.config";
  // With Xwayland, sway names its display to the programs it starts; Xwayland lets in its
  // own user only, and the clients may be root.
  const std::string xDisplayFile = runtime + "/x-display";
  // The display name is written to a ".new" file and then renamed, so startXwayland sees either no
  // file or a complete line. xhost runs first, so access for root has been requested by the time
  // the name appears.
  writeFile(config,
            std::string(options.xwayland
                            ? "xwayland force\nexec sh -c 'xhost +si:localuser:root >/dev/null; "
                              "echo \"$DISPLAY\" >" +
                                  xDisplayFile + ".new; mv " + xDisplayFile + ".new " +
                                  xDisplayFile + "'\n"
                            : "xwayland disable\n") +
                "output HEADLESS-1 resolution 1024x768\ndefault_border none\n"
                "focus_on_window_activation focus\n");
  for (const char* arg : {"sway", "-c"}) argv.push_back(arg);
  argv.push_back(config);
  const char* path = std::getenv("PATH");
  // sway gets a short environment of its own instead of the shared one: its HOME and runtime
  // folder must belong to its user. The WLR_ variables let it run without a screen, input devices
  // or a GPU.
  LaunchOptions launch{
      argv,
      {"PATH=/usr/bin:/bin:" + std::string(path ? path : ""), "HOME=" + runtime,
       "XDG_RUNTIME_DIR=" + runtime, "LANG=C.UTF-8", "WLR_BACKENDS=headless",
       "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman", "WLR_HEADLESS_OUTPUTS=1"},
      rootDir + "/sway.log"};
  server = std::make_unique<ChildProcess>(launch);
  // `up` is also true when sway has died, which ends the wait early. That is why the check below
  // looks at `display` as well.
  bool up = waitFor(
      [&] {
        if (!server->running()) return true;
        glob_t found{};
        // The pattern matches both "wayland-1" and "wayland-1.lock"; the lock file is skipped, and
        // the first socket that accepts a connection becomes the display. `found` starts zeroed,
        // so globfree is fine when nothing matched.
        if (glob((runtime + "/wayland-[0-9]*").c_str(), 0, nullptr, &found) == 0)
          for (std::size_t i = 0; i < found.gl_pathc && display.empty(); ++i) {
            std::string socketPath = found.gl_pathv[i];
            if (socketPath.size() < 5 || socketPath.substr(socketPath.size() - 5) != ".lock")
              if (socketAnswers(socketPath)) display = socketPath;
          }
        globfree(&found);
        return !display.empty();
      },
      options.timeout);
  if (!up || display.empty())
    throw std::runtime_error("sway did not open its socket (" + logTail(rootDir + "/sway.log") +
                             ")");
  // This is an absolute path, which Wayland clients use as it stands, without looking in their own
  // XDG_RUNTIME_DIR.
  setVariable(environment, "WAYLAND_DISPLAY=" + display);
  if (options.xwayland) startXwayland(xDisplayFile);
}

void Fcitx5Desktop::startXwayland(const std::string& displayFile) {
  std::string name;
  const bool named = waitFor(
      [&] {
        // Opened afresh on each poll, since the file may not exist yet. Only a name such as ":0"
        // is accepted; an empty DISPLAY keeps the wait going.
        std::ifstream in(displayFile);
        return std::getline(in, name) && !name.empty() && name[0] == ':';
      },
      options.timeout);
  if (!named)
    throw std::runtime_error("sway named no Xwayland display (" + logTail(rootDir + "/sway.log") +
                             ")");
  if (!waitFor([&] { return (xdisplay = XOpenDisplay(name.c_str())) != nullptr; }, options.timeout))
    throw std::runtime_error("Xwayland display " + name + " does not answer (" +
                             logTail(rootDir + "/sway.log") + ")");
  // Children started from here on can reach Xwayland, so this has to happen before fcitx5 and the
  // fields start.
  setVariable(environment, "DISPLAY=" + name);
}

void Fcitx5Desktop::startKeyboard() {
  bool x11 = options.kind == DesktopKind::X11;
  std::vector<std::string> argv = {x11 ? TSUMIKI_X11_KEYBOARD : TSUMIKI_WAYLAND_KEYBOARD};
  if (!x11 && !options.keyboardOptions.empty()) argv.push_back(options.keyboardOptions);
  // Both pipes are on, so only the keyboard's standard error goes to the log.
  LaunchOptions launch{argv, environment, rootDir + "/keyboard.log", true, true};
  // The callback lets a keyboard failure long after construction end the same way as one during
  // startup.
  keys =
      std::make_unique<TestKeyboard>(launch, [this](const std::string& why) { unavailable(why); });
  if (!keys->waitReady(options.timeout))
    throw std::runtime_error("the test keyboard did not start (" +
                             logTail(rootDir + "/keyboard.log") + ")");
}

void Fcitx5Desktop::writeFcitx5Config() {
  std::string profile =
      "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=" + options.defaultInputMethod +
      "\n\n[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n";
  // Item 0 is keyboard-us above, so the listed methods count from 1: two of them become Items/1
  // and Items/2.
  int item = 1;
  for (const auto& im : options.inputMethods)
    profile += "[Groups/0/Items/" + std::to_string(item++) + "]\nName=" + im + "\nLayout=\n\n";
  profile += "[GroupOrder]\n0=Default\n";
  // fcitx5 rewrites both when it ends: every start gets fresh copies.
  writeFile(configHome() + "/fcitx5/profile", profile);
  // sizeof already covers the "%s" and the ending zero. The longest insert, "False", needs three
  // characters more than "%s", so eight spare bytes are enough.
  char config[sizeof kFcitx5Config + 8];
  // A desktop whose default is the plain keyboard starts inactive; with another default, the input
  // method is active from the start.
  std::snprintf(config, sizeof config, kFcitx5Config,
                options.defaultInputMethod == "keyboard-us" ? "False" : "True");
  writeFile(configHome() + "/fcitx5/config", config);
  // XIM clients draw the preedit themselves, as the IM modules and text-input do, so a test
  // sees it in the field.
  writeFile(configHome() + "/fcitx5/conf/xim.conf", "UseOnTheSpot=True\n");
  // Written last, so a test can replace the files above: an entry "fcitx5/config" overwrites the
  // one just written.
  for (const auto& [relative, text] : options.configFiles)
    writeFile(configHome() + "/" + relative, text);
}

std::vector<std::string> Fcitx5Desktop::fcitx5Argv() const {
  std::vector<std::string> argv = {"fcitx5"};
  // With "all" among the addons neither switch is passed, and fcitx5 decides by itself what to
  // load. Otherwise everything is disabled except the names collected here.
  if (std::find(options.addons.begin(), options.addons.end(), "all") == options.addons.end()) {
    std::vector<std::string> enabled = {"dbus", "dbusfrontend", "keyboard"};
    if (options.kind == DesktopKind::X11)
      enabled.insert(enabled.end(), {"xcb", "xim"});
    else
      enabled.insert(enabled.end(), {"wayland", "waylandim"});
    if (options.kind == DesktopKind::Wayland && options.xwayland)
      enabled.insert(enabled.end(), {"xcb", "xim"});
    // An input method is enabled as an addon of the same name, so the two names must agree.
    // Layouts such as "keyboard-us" belong to the keyboard addon, which is already in the list.
    for (const auto& im : options.inputMethods)
      if (im.rfind("keyboard-", 0) != 0) enabled.push_back(im);
    enabled.insert(enabled.end(), options.addons.begin(), options.addons.end());
    argv.push_back("--disable=all");
    argv.push_back("--enable=" + join(enabled, ","));
  }
  argv.insert(argv.end(), options.fcitx5Arguments.begin(), options.fcitx5Arguments.end());
  return argv;
}

void Fcitx5Desktop::startFcitx5() {
  writeFcitx5Config();
  // A copy, so the addon folders and the test's extra variables reach fcitx5 but not the fields,
  // which are started with `environment`.
  std::vector<std::string> env = environment;
  std::vector<std::string> addonDirs = options.addonDirs;
  addonDirs.push_back("/usr/lib/x86_64-linux-gnu/fcitx5");
  std::vector<std::string> dataDirs = options.dataDirs;
  dataDirs.insert(dataDirs.end(), {"/usr/local/share", "/usr/share"});
  setVariable(env, "FCITX_ADDON_DIRS=" + join(addonDirs, ":"));
  setVariable(env, "XDG_DATA_DIRS=" + join(dataDirs, ":"));
  // Applied last, so a test can override the two folder lists set just above.
  for (const auto& var : options.fcitx5Environment) setVariable(env, var);
  std::string log = rootDir + "/fcitx5.log";
  // The count is 0 on the first start, which writes no marker; each later start adds one to the
  // same log to tell the runs apart.
  if (fcitx5Starts++) std::ofstream(log, std::ios::app) << "--- fcitx5 started again\n";
  fcitx5 = std::make_unique<ChildProcess>(LaunchOptions{fcitx5Argv(), env, log});
  // The wait also ends when fcitx5 dies, so the check below asks again whether it still runs.
  bool onBus = waitFor([&] { return !fcitx5->running() || link->nameHasOwner("org.fcitx.Fcitx5"); },
                       options.timeout);
  if (!onBus || !fcitx5->running())
    unavailable(std::string(fcitx5->running() ? "fcitx5 never took its bus name"
                                              : "fcitx5 ended while starting") +
                " (" + logTail(log) + ")");
}

// nullopt can mean that there was no fcitx5 to stop or that its status was already taken. Dropping
// the object makes a second call harmless.
std::optional<int> Fcitx5Desktop::stopFcitx5(int signal, std::chrono::milliseconds grace) {
  if (!fcitx5) return std::nullopt;
  auto status = fcitx5->stop(signal, grace);
  fcitx5.reset();
  return status;
}

std::string Fcitx5Desktop::fcitx5Log() const {
  std::ifstream in(rootDir + "/fcitx5.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Fcitx5Desktop::debugInfo() {
  std::string info;
  InputPilot::stringArg(
      link->call("org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1", "DebugInfo")
          .get(),
      info);
  return info;
}

std::string Fcitx5Desktop::currentInputMethod() {
  std::string name;
  InputPilot::stringArg(link->call("org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1",
                                   "CurrentInputMethod")
                            .get(),
                        name);
  return name;
}

// Needs an X connection, so it returns false on Wayland without Xwayland. Each XSync makes the
// server handle the change before going on; without the first, the pause would not separate losing
// the focus from regaining it.
bool Fcitx5Desktop::focusIn(unsigned long window) {
  if (!xdisplay || !window) return false;
  auto* d = static_cast<Display*>(xdisplay);
  XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
  // Qt takes a focus that comes back within a moment as never lost, and tells nobody.
  std::this_thread::sleep_for(300ms);
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
  XSync(d, False);
  return true;
}

TestKeyboard& Fcitx5Desktop::keyboard() {
  if (!keys) unavailable("the test desktop has been torn down");
  return *keys;
}

std::unique_ptr<Field> Fcitx5Desktop::openField(const std::string& kind) {
  if (rootDir.empty()) unavailable("the test desktop has been torn down");
  // Remembered for the destructor, which looks for a hang in the XIM server only if such a field
  // was opened.
  if (kind.find("xim") != std::string::npos) usedXim = true;
  // Counts over all desktops of the process, so log names do not repeat: the third field might log
  // to "field-3-gtk3-xim.log".
  static int opened = 0;
  std::string log = rootDir + "/field-" + std::to_string(++opened) + "-" + kind + ".log";
  auto field = std::make_unique<Field>(
      kind,
      LaunchOptions{
          {std::string(TSUMIKI_HARNESS_DIR) + "/field.sh", kind}, environment, log, true, true});
  auto window = field->waitShown(options.timeout);
  if (!window) {
    // Ends the client first, because unavailable may leave through _Exit, which would not run the
    // destructor of `field`.
    field.reset();
    unavailable("the " + kind + " field did not show (" + logTail(log) + ")");
  }
  // Now and then a field takes the focus before fcitx5 knows its input context, and fcitx5
  // never hears of the focus: move it away and back until fcitx5 has it.
  auto lastNudge = std::chrono::steady_clock::now();
  bool focused = waitFor(
      [&] {
        if (debugInfo().find("focus:1") != std::string::npos) return true;
        // At least two seconds lie between nudges, giving each one time to work. If focusIn
        // returns false, the time stays unchanged and the next poll tries again.
        if (std::chrono::steady_clock::now() - lastNudge > 2s && focusIn(*window))
          lastNudge = std::chrono::steady_clock::now();
        return !field->running();
      },
      options.timeout);
  if (!focused || !field->running()) {
    // Asked before the field is closed, while fcitx5 may still list its input context. The
    // newlines become spaces to keep the reason on one line.
    std::string info = debugInfo();
    field.reset();
    std::replace(info.begin(), info.end(), '\n', ' ');
    unavailable("fcitx5 never had the " + kind + " field's input context in focus (" +
                (info.empty() ? logTail(log) : info) + ")");
  }
  // A GTK client on XIM now and then leaves keys that came in a burst in its queue until the
  // next X event (about one run in thirty typed "H" of "Hello" and the rest only later):
  // there, keys come a few milliseconds apart, as a fast typist's would.
  keys->send(kind == "gtk3-xim" ? "pace 5" : "pace 0");
  return field;
}

}  // namespace Tsumiki::Fcitx5Testing
