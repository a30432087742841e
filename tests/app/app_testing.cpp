/*
 * Prepares files for a run of the program, starts and ends its process, and looks at its windows
 * from outside. The file helpers build a dictionary and a configuration derived from the sample,
 * ProgramRun launches the program in an adjusted environment, and the X helpers find windows, send
 * input and read key state over a Display the caller passes. Dictionary text is Shift_JIS while
 * the literals here are UTF-8, so sjis and learningText convert between them.
 */
#include "tests/app/app_testing.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/child_process.h"
#include "text/cp932.h"


namespace AppTesting {

ScratchDirectory::ScratchDirectory() : Tsumiki::Testing::ScratchDirectory("tsumiki-app-") {
  if (path().empty()) throw std::runtime_error("cannot make a scratch directory in /tmp");
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  // A failed open or write shows here; the destructor would flush too, but swallow the error.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened gives an empty string, not an exception.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string sjis(const std::string& utf8) {
  std::optional<std::string> converted = Tsumiki::utf8ToCp932(utf8);
  if (!converted) throw std::runtime_error("no Shift_JIS form: " + utf8);
  return *converted;
}

std::string smallDictionary() {
  return sjis(
      ";; okuri-nasi entries.\n"
      "かんじ /漢字/幹事/\n"
      "きょう /今日/京/\n"
      "か /蚊/\n");
}

std::string repositoryPath() { return TSUMIKI_SOURCE_DIR; }

std::string programPath() { return TSUMIKI_PROGRAM; }

// Copies the sample with the two paths put in; a text to be replaced must be found, so a changed
// sample makes the test throw instead of running with the wrong files.
std::string sampleConfiguration(const std::string& dictionary, const std::string& learning) {
  std::string text = readFile(repositoryPath() + "/sample/tsumikifude.xml");
  auto replace = [&text](const std::string& from, const std::string& to) {
    std::string::size_type at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("the sample has no " + from);
    text.replace(at, from.size(), to);
  };
  // The sample reads Debian's EUC-JP file; another dictionary is a Shift_JIS one.
  const std::string debian = "href=\"/usr/share/skk/SKK-JISYO.L\" encoding=\"euc-jp\"";
  if (dictionary != "/usr/share/skk/SKK-JISYO.L") replace(debian, "href=\"" + dictionary + "\"");
  replace("href=\"tsumikifude-learning.txt\"", "href=\"" + learning + "\"");
  return text;
}

std::string learningText(const std::string& path) {
  return Tsumiki::cp932ToUtf8Escaped(readFile(path));
}

ProgramRun::ProgramRun(const std::string& program, const std::string& home,
                       const std::string& display, const std::vector<std::string>& extra,
                       const std::vector<std::string>& arguments) {
  errorFile = home + "/.tsumikifude-stderr";
  Tsumiki::Testing::LaunchOptions launch;
  launch.argv = {program};
  launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
  // The '=' belongs to the prefix, so LANG= does not also match LANGUAGE=; other LC_ variables may
  // stay, because LC_ALL overrides them.
  for (const char* dropped : {"LANG=", "LANGUAGE="}) {
    std::vector<std::string> kept;
    for (std::string& variable : launch.environment)
      if (variable.rfind(dropped, 0) != 0) kept.push_back(std::move(variable));
    // The kept strings were moved out, so the old vector must be replaced before its next use.
    launch.environment = std::move(kept);
  }
  for (const std::string& variable : {"HOME=" + home, "DISPLAY=" + display,
                                      std::string("LC_ALL=C.UTF-8"), std::string("NO_AT_BRIDGE=1")})
    Tsumiki::Testing::setVariable(launch.environment, variable);
  for (const std::string& variable : extra)
    Tsumiki::Testing::setVariable(launch.environment, variable);
  launch.log = errorFile;
  launch.truncateLog = true;
  launch.stdoutFile = "/dev/null";
  // A test that dies must not leave the program holding the keyboards.
  launch.deathSignal = SIGTERM;
  process = std::make_unique<Tsumiki::Testing::ChildProcess>(launch);
}

// SIGKILL cannot be caught, so a hung program ends too; the wait is given a limit of 5 s.
ProgramRun::~ProgramRun() {
  if (process->running()) {
    process->signal(SIGKILL);
    process->waitForExit(5s);
  }
}

pid_t ProgramRun::pid() const { return process->pid(); }

bool ProgramRun::running() { return process->running(); }

std::optional<int> ProgramRun::waitForExit(std::chrono::milliseconds timeout) {
  process->waitForExit(timeout);
  return process->exitCode();
}

void ProgramRun::signal(int number) { process->signal(number); }

namespace {

// Reads up to 1024 units of four bytes, so a text over 4096 bytes is cut. An absent property
// leaves `data` null and gives nullopt.
std::optional<std::string> textProperty(Display* display, Window window, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) != Success ||
      !data)
    return std::nullopt;
  std::string text(reinterpret_cast<char*>(data), count * (format / 8));
  XFree(data);
  return text;
}

std::optional<long> cardinalProperty(Display* display, Window window, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
      !data)
    return std::nullopt;
  std::optional<long> value;
  // Xlib hands format 32 items over as long, so the cast is to long, not to a 32-bit type.
  if (count == 1) value = *reinterpret_cast<long*>(data);
  XFree(data);
  return value;
}

}  // namespace

namespace {

// Client windows are children of the root, or of the frames a window manager puts them in.
Window findWindowBelow(Display* display, Window parentWindow, pid_t pid, const std::string& title,
                       int depth) {
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = None;
  if (!XQueryTree(display, parentWindow, &root, &parent, &children, &count)) return None;
  for (unsigned i = 0; i < count && !found; ++i) {
    // A window without one of the properties yields an empty optional, which equals no value, so
    // it is passed over and, while depth remains, its children are searched.
    if (cardinalProperty(display, children[i], "_NET_WM_PID") == long(pid) &&
        textProperty(display, children[i], "_NET_WM_NAME") == title)
      found = children[i];
    else if (depth > 0)
      found = findWindowBelow(display, children[i], pid, title, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

// Depth 2 covers three levels: the root's children, their children and theirs, which leaves room
// for a client inside a frame.
Window findWindow(Display* display, pid_t pid, const std::string& title) {
  return findWindowBelow(display, DefaultRootWindow(display), pid, title, 2);
}

bool isViewable(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

std::vector<Window> popupWindows(Display* display) {
  Window root = DefaultRootWindow(display), parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> popups;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return popups;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && attributes.override_redirect)
      popups.push_back(children[i]);
  }
  if (children) XFree(children);
  return popups;
}

// Row by row from the top: in a window 100 wide, the pixel at x 5, y 2 is element 205. Empty when
// the attributes or the image cannot be had.
std::vector<unsigned long> windowPixels(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return {};
  XImage* image =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<unsigned long> pixels;
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x) pixels.push_back(XGetPixel(image, x, y));
  XDestroyImage(image);
  return pixels;
}

void coreKey(Display* display, KeySym keysym) {
  const KeyCode code = XKeysymToKeycode(display, keysym);
  XTestFakeKeyEvent(display, code, True, 0);
  XTestFakeKeyEvent(display, code, False, 0);
  XFlush(display);
}

void coreClick(Display* display, int x, int y, unsigned button) {
  XTestFakeMotionEvent(display, -1, x, y, 0);
  XTestFakeButtonEvent(display, button, True, 0);
  XTestFakeButtonEvent(display, button, False, 0);
  XFlush(display);
}

// Probes by trying the grab itself: AlreadyGrabbed means another client has it. This connection
// must hold no grab of its own, since the probe would succeed and then release it.
bool keyboardGrabbedByOthers(Display* display) {
  const int result = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                                   GrabModeAsync, CurrentTime);
  if (result == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
  // Waits until the server has handled the ungrab, so the probe no longer holds the keyboard when
  // the caller goes on.
  XSync(display, False);
  return result == AlreadyGrabbed;
}

bool waitForMenuGrab(Display* display) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // A probe holds the keyboard for a moment and could make the menu's own grab fail, so the
  // program gets time first and probes stay 50 ms apart.
  std::this_thread::sleep_for(150ms);
  while (!keyboardGrabbedByOthers(display)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

bool isKeyDown(Display* display, KeySym keysym) {
  char keys[32];
  XQueryKeymap(display, keys);
  // A keysym without a key gives keycode 0, which no key uses, so the result is false. Keycode 50
  // is bit 2 of byte 6.
  const KeyCode code = XKeysymToKeycode(display, keysym);
  return (keys[code / 8] >> (code % 8)) & 1;
}

}  // namespace AppTesting
