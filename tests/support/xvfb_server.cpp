#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tests/support/desktop_unavailable.h"
#include "tests/support/quiet_process.h"
#include "tests/support/x11_testing.h"

namespace Tsumiki::Testing {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

XvfbServer::XvfbServer() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("Xvfb: cannot create a pipe");
  int writeEnd = fcntl(fds[1], F_DUPFD, 10);  // not close-on-exec: Xvfb writes its number here
  close(fds[1]);
  pid = startQuietly({"Xvfb", "-displayfd", std::to_string(writeEnd), "-noreset", "-nolisten",
                      "tcp", "-screen", "0", "1024x768x24"});
  close(writeEnd);
  std::string number;
  pollfd readable{fds[0], POLLIN, 0};
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (pid > 0 && std::chrono::steady_clock::now() < deadline) {
    if (poll(&readable, 1, 100) <= 0) continue;
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (pid < 0 || number.empty()) {
    stop();
    desktopUnavailable("Xvfb: the server did not start (is xvfb installed?)");
  }
  name = ":" + number;
  bool answers = waitUntil(
      [this] {
        Display* probe = XOpenDisplay(name.c_str());
        if (probe) XCloseDisplay(probe);
        return probe != nullptr;
      },
      10s);
  if (!answers) {
    stop();
    desktopUnavailable("Xvfb: display " + name + " does not answer");
  }
}

XvfbServer::~XvfbServer() { stop(); }

void XvfbServer::stop() { stopProcess(pid); }

void XvfbServer::exportDisplay() const { setenv("DISPLAY", name.c_str(), 1); }

bool XvfbServer::setLayout(const std::string& layout, const std::string& model) const {
  std::vector<std::string> base = {"setxkbmap", "-display", name,      "-layout", layout,
                                   "-model",    model,      "-option", ""};
  if (runQuietly(base) != 0) return false;
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return false;
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    if (devices[i].use != XISlaveKeyboard && devices[i].use != XIMasterKeyboard) continue;
    std::vector<std::string> args = base;
    args.insert(args.begin() + 3, {"-device", std::to_string(devices[i].deviceid)});
    ok = runQuietly(args) == 0 && ok;
  }
  XIFreeDeviceInfo(devices);
  XCloseDisplay(display);
  return ok;
}

}  // namespace Tsumiki::Testing
