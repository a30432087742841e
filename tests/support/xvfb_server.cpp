#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tests/support/desktop_unavailable.h"
#include "tests/support/x11_testing.h"

extern char** environ;

namespace Tsumiki::Testing {
namespace {

int spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int runQuietly(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int pid = spawn(args, &actions);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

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
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid = spawn({"Xvfb", "-displayfd", std::to_string(writeEnd), "-noreset", "-nolisten", "tcp",
               "-screen", "0", "1024x768x24"},
              &actions);
  posix_spawn_file_actions_destroy(&actions);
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

void XvfbServer::stop() {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 5s)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  pid = -1;
}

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
