#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <stdexcept>

#include "tests/support/desktop_unavailable.h"
#include "tests/support/x11_testing.h"

namespace Tsumiki::Testing {
namespace {

XIM openInputMethod(Display* display) {
  // The built-in input method: text as the keysyms give it, no server needed.
  if (!setlocale(LC_ALL, "C.UTF-8") || !XSupportsLocale()) return nullptr;
  XSetLocaleModifiers("@im=none");
  return XOpenIM(display, nullptr, nullptr, nullptr);
}

}  // namespace

ReceiverClient::ReceiverClient(const std::string& displayName) {
  display = XOpenDisplay(displayName.c_str());
  if (!display) throw std::runtime_error("receiver: cannot open display " + displayName);
  win = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 300, 100, 0, 0,
                            WhitePixel(display, DefaultScreen(display)));
  XStoreName(display, win, "tsumiki-receiver");
  XSelectInput(display, win, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
  XMapWindow(display, win);
  XFlush(display);
  if (pipe2(wakeFd, O_CLOEXEC) != 0) throw std::runtime_error("receiver: cannot create a pipe");
  thread = std::thread([this] { run(); });
  std::unique_lock<std::mutex> lock(mutex);
  if (!changed.wait_for(lock, 5s, [this] { return mapped; })) {
    lock.unlock();
    stopThread();
    XCloseDisplay(display);
    desktopUnavailable("receiver: the window was not mapped");
  }
}

ReceiverClient::~ReceiverClient() {
  stopThread();
  XCloseDisplay(display);
}

void ReceiverClient::stopThread() {
  char stop = 0;
  if (write(wakeFd[1], &stop, 1) == 1 && thread.joinable()) thread.join();
  close(wakeFd[0]);
  close(wakeFd[1]);
}

void ReceiverClient::run() {
  XIM im = openInputMethod(display);
  XIC ic = im ? XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                          win, XNFocusWindow, win, nullptr)
              : nullptr;
  if (ic) XSetICFocus(ic);
  // Load Xlib's keymap now, as a real application has by the time it is typed into: loaded
  // lazily at the first key, it can miss a keymap change made at that very moment.
  XKeyEvent probe{};
  probe.type = KeyPress;
  probe.display = display;
  probe.window = win;
  probe.keycode = 38;
  XLookupKeysym(&probe, 0);
  // Autorepeat then sends presses only: a release is a key that really came up.
  XkbSetDetectableAutoRepeat(display, True, nullptr);
  // Loading leaves Xlib's request for keymap notices in the output buffer, and XPending does
  // not flush while the MapNotify read meanwhile is queued: unsynced, a thread preempted after
  // reporting "mapped" let the first remap go unnoticed and looked it up in the stale map.
  XSync(display, False);
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd[0], POLLIN, 0}};
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (XFilterEvent(&event, None)) continue;
      if (event.type == MapNotify) {
        std::lock_guard<std::mutex> lock(mutex);
        mapped = true;
        changed.notify_all();
      } else if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
      } else if (event.type == KeyRelease) {
        std::lock_guard<std::mutex> lock(mutex);
        held[event.xkey.keycode & 0xFF] = false;
        ++releases[event.xkey.keycode & 0xFF];
        changed.notify_all();
      } else if (event.type == KeyPress) {
        char buffer[64];
        KeySym keysym = NoSymbol;
        Status status = 0;
        int length =
            ic ? Xutf8LookupString(ic, &event.xkey, buffer, sizeof buffer, &keysym, &status)
               : XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
        if (ic && status != XLookupChars && status != XLookupBoth) length = 0;
        std::string text(buffer, length > 0 ? length : 0);
        std::function<void(const std::string&)> notify;
        {
          std::lock_guard<std::mutex> lock(mutex);
          ++presses;
          held[event.xkey.keycode & 0xFF] = true;
          received += text;
          if (!text.empty()) receivedAt = std::chrono::steady_clock::now();
          notify = listener;
          changed.notify_all();
        }
        if (notify && !text.empty()) notify(text);
      }
    }
    poll(fds, 2, -1);
    if (fds[1].revents) break;
  }
  if (ic) XDestroyIC(ic);
  if (im) XCloseIM(im);
}

void ReceiverClient::focus() {
  // A connection of its own: `display` belongs to the event thread.
  Display* probe = XOpenDisplay(DisplayString(display));
  if (!probe) throw std::runtime_error("receiver: cannot open the display again");
  XSetInputFocus(probe, win, RevertToParent, CurrentTime);
  XSync(probe, False);
  bool focused = waitUntil([&] {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(probe, &focus, &revert);
    return focus == win;
  });
  XCloseDisplay(probe);
  if (!focused) desktopUnavailable("receiver: its window did not get the focus");
}

std::string ReceiverClient::text() const {
  std::lock_guard<std::mutex> lock(mutex);
  return received;
}

int ReceiverClient::keyPresses() const {
  std::lock_guard<std::mutex> lock(mutex);
  return presses;
}

bool ReceiverClient::keyHeld(unsigned keycode) const {
  std::lock_guard<std::mutex> lock(mutex);
  return keycode < held.size() && held[keycode];
}

int ReceiverClient::keyReleases(unsigned keycode) const {
  std::lock_guard<std::mutex> lock(mutex);
  return keycode < releases.size() ? releases[keycode] : 0;
}

void ReceiverClient::clear() {
  std::lock_guard<std::mutex> lock(mutex);
  received.clear();
  presses = 0;
  releases.fill(0);
}

bool ReceiverClient::waitForText(const std::string& expected,
                                 std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex);
  return changed.wait_for(lock, timeout, [&] { return received == expected; });
}

std::chrono::steady_clock::time_point ReceiverClient::lastTextAt() const {
  std::lock_guard<std::mutex> lock(mutex);
  return receivedAt;
}

void ReceiverClient::onText(std::function<void(const std::string&)> listener) {
  std::lock_guard<std::mutex> lock(mutex);
  this->listener = std::move(listener);
}

}  // namespace Tsumiki::Testing
