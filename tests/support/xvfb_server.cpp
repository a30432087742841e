/*
 * Starts an Xvfb child, learns its display number through a pipe, and offers operations on that
 * display. The constructor goes on only once a number was read and a client connection opened;
 * both failures end in fail(). The later methods rely on the name and the child process it stored.
 */
#include "tests/support/xvfb_server.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/desktop_unavailable.h"
#include "tests/support/wait_until.h"

namespace Tsumiki::Testing {

XvfbServer::XvfbServer(const XvfbOptions& options) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) fail(options, "Xvfb: cannot create a pipe");
  const int writeEnd = fcntl(fds[1], F_DUPFD, 10);  // inherited: Xvfb writes its number here
  close(fds[1]);
  LaunchOptions launch;
  launch.argv = {"Xvfb",     "-displayfd", std::to_string(writeEnd),
                 "-noreset", "-nolisten",  "tcp",
                 "-screen",  "0",          "1024x768x24"};
  launch.environment = options.environment;
  launch.log = options.log;
  // A failed launch leaves `server` null and `number` unset, so it reaches the same fail() below,
  // after both pipe ends are closed.
  try {
    server = std::make_unique<ChildProcess>(launch);
  } catch (const std::runtime_error&) {
  }
  // While this process holds a write end, the pipe cannot reach end of file, even if Xvfb exits
  // without writing.
  close(writeEnd);
  std::string buffer;
  std::optional<std::string> number;
  if (server) number = readLine(fds[0], buffer, options.timeout);
  close(fds[0]);
  if (!number || number->empty())
    fail(options, "Xvfb: the server did not start (is xvfb installed?" +
                      (options.log.empty() ? std::string() : " " + logTail(options.log)) + ")");
  name = ":" + *number;
  // This wait has its own `options.timeout`, on top of the one given to readLine().
  const bool answers = waitUntil(
      [this] {
        Display* probe = XOpenDisplay(name.c_str());
        if (probe) XCloseDisplay(probe);
        return probe != nullptr;
      },
      options.timeout, 10ms);
  if (!answers) fail(options, "Xvfb: display " + name + " does not answer");
}

XvfbServer::~XvfbServer() = default;

void XvfbServer::fail(const XvfbOptions& options, const std::string& why) {
  // Comes first because ending the process would not unwind this half-built object, and the child
  // would not be released.
  server.reset();
  if (options.exitOnFailure) desktopUnavailable(why);
  throw std::runtime_error(why);
}

void XvfbServer::kill() {
  if (server) server->stop(SIGKILL, 5s);
}

void XvfbServer::exportDisplay() const { setenv("DISPLAY", name.c_str(), 1); }

bool XvfbServer::setLayout(const std::string& layout, const std::string& model) const {
  const std::vector<std::string> base = {"setxkbmap", "-display", name,      "-layout", layout,
                                         "-model",    model,      "-option", ""};
  auto setxkbmap = [](const std::vector<std::string>& argv) {
    LaunchOptions launch;
    launch.argv = argv;
    return runProgram(launch, 20s) == 0;
  };
  if (!setxkbmap(base)) return false;
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return false;
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    if (devices[i].use != XISlaveKeyboard && devices[i].use != XIMasterKeyboard) continue;
    std::vector<std::string> args = base;
    // Index 3 is just after the display name: "-display :5 -layout us" becomes "-display :5
    // -device 3 -layout us".
    args.insert(args.begin() + 3, {"-device", std::to_string(devices[i].deviceid)});
    // The call stands before `&& ok`, so one device's failure does not skip the rest.
    ok = setxkbmap(args) && ok;
  }
  XIFreeDeviceInfo(devices);
  XCloseDisplay(display);
  return ok;
}

}  // namespace Tsumiki::Testing
