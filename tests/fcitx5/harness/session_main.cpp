// tsumiki-fcitx5-session: brings up a test desktop, runs a command inside it, tears it down.
// The command gets the desktop's environment (DISPLAY or WAYLAND_DISPLAY, the bus, HOME, the
// XDG folders) and TSUMIKI_HARNESS_CONTROL / TSUMIKI_HARNESS_ANSWERS, where it sends requests
// (session_control.h; harness.sh wraps them). Exit status: the command's, or 75 when the
// desktop did not come up, 2 on bad usage.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "tests/fcitx5/harness/session_control.h"

using namespace Tsumiki::Fcitx5Testing;

namespace {

const char kUsage[] =
    "usage: tsumiki-fcitx5-session [--x11|--wayland] [--addon-dir DIR]... [--data-dir DIR]...\n"
    "         [--im NAME]... [--default-im NAME] [--addon NAME]... [--config-file REL=PATH]...\n"
    "         [--fcitx5-env NAME=VALUE]... [--timeout SECONDS] -- COMMAND [ARG]...\n";

int usage(const std::string& why) {
  std::fprintf(stderr, "tsumiki-fcitx5-session: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// The result is the state of `in`, which fails when the file cannot be opened. An empty file marks
// the failure on `all` instead, so it still counts as read and gives an empty text.
bool readFile(const std::string& path, std::string& text) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  text = all.str();
  return static_cast<bool>(in);
}

}  // namespace

int main(int argc, char** argv) {
  DesktopOptions options;
  int i = 1;
  // Leaves `i` on the "--", which the command is later taken from. With `--im a -- true`, `i` is 1
  // at `--im`, moves to 2 over the value, reaches "--" at 3, and the command starts at argv[4].
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") break;
    bool hasValue = i + 1 < argc;
    std::string value = hasValue ? argv[i + 1] : "";
    if (arg == "--x11") {
      options.kind = DesktopKind::X11;
      continue;
    }
    if (arg == "--wayland") {
      options.kind = DesktopKind::Wayland;
      continue;
    }
    // The two flags without a value have already gone back to the loop, so whatever gets here
    // consumes the next argument, even if that is "--". An unknown option in last place is
    // therefore reported as lacking a value.
    if (!hasValue) return usage(arg + " needs a value");
    ++i;
    if (arg == "--addon-dir") {
      options.addonDirs.push_back(value);
    } else if (arg == "--data-dir") {
      options.dataDirs.push_back(value);
    } else if (arg == "--im") {
      options.inputMethods.push_back(value);
    } else if (arg == "--default-im") {
      options.defaultInputMethod = value;
    } else if (arg == "--addon") {
      options.addons.push_back(value);
    } else if (arg == "--fcitx5-env") {
      options.fcitx5Environment.push_back(value);
    } else if (arg == "--timeout") {
      options.timeout = std::chrono::seconds(std::atoi(value.c_str()));
    } else if (arg == "--config-file") {
      // Split at the first '=', so PATH may contain more of them but REL cannot. The file is read
      // here, and the desktop receives its text rather than its path.
      auto equals = value.find('=');
      std::string text;
      if (equals == std::string::npos || !readFile(value.substr(equals + 1), text))
        return usage("cannot read the file of " + value);
      options.configFiles.emplace_back(value.substr(0, equals), text);
    } else {
      return usage("unknown option " + arg);
    }
  }
  // Covers both a missing "--", where `i` has run up to argc, and a "--" with nothing behind it.
  if (i + 1 >= argc) return usage("no command after --");

  Fcitx5Desktop desktop(options);
  std::string control = desktop.root() + "/control";
  std::string answers = desktop.root() + "/answers";
  // Read and write, so writers may come and go without an end of file here.
  int requests =
      mkfifo(control.c_str(), 0600) == 0 ? open(control.c_str(), O_RDWR | O_CLOEXEC) : -1;
  // Created before the command starts, so the command can open it for reading at once. Appending
  // keeps the earlier answers in place.
  int answerFd = open(answers.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (requests < 0 || answerFd < 0) desktop.unavailable("cannot make " + control);

  std::vector<std::string> env = desktop.clientEnvironment();
  env.push_back("TSUMIKI_HARNESS_CONTROL=" + control);
  env.push_back("TSUMIKI_HARNESS_ANSWERS=" + answers);
  env.push_back("TSUMIKI_HARNESS_ROOT=" + desktop.root());
  env.push_back(std::string("TSUMIKI_HARNESS_KIND=") +
                (options.kind == DesktopKind::X11 ? "x11" : "wayland"));
  env.push_back(std::string("TSUMIKI_HARNESS_SH=") + TSUMIKI_HARNESS_DIR + "/harness.sh");

  SessionControl session(desktop);
  std::atomic<bool> done{false};
  // Requests are served here while the main thread waits for the command. Each request line gets
  // one answer line, in order. The 100 ms limit on a read is what lets the loop notice `done` when
  // no request comes.
  std::thread server([&] {
    std::string buffer;
    while (!done) {
      auto line = readLine(requests, buffer, std::chrono::milliseconds(100));
      if (!line) continue;
      std::string answer = session.handle(*line) + "\n";
      if (write(answerFd, answer.data(), answer.size()) < 0) break;
    }
    // Runs on the thread that handled the requests, after the last of them, and also when a failed
    // write ended the loop.
    session.closeField();
  });

  std::vector<std::string> command(argv + i + 1, argv + argc);
  int status = 1;
  // A launch failure must not leave main from here: destroying `server` while it is still joinable
  // would end the process through std::terminate. The status then stays 1.
  try {
    LaunchOptions launch{command, env, ""};
    launch.inheritOutput = true;
    ChildProcess child(launch);
    // A year stands for no limit; the command ends the session by exiting.
    child.waitForExit(std::chrono::hours(24 * 365));
    // Only a normal exit passes its own code on. A command killed by a signal, or one with no
    // status, counts as 1.
    status = child.status() && WIFEXITED(*child.status()) ? WEXITSTATUS(*child.status()) : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tsumiki-fcitx5-session: %s\n", e.what());
  }
  // The thread uses both descriptors, so they are closed only once it has been joined.
  done = true;
  server.join();
  close(requests);
  close(answerFd);
  return status;
}
