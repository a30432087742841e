/*
 * Searches /proc for processes by parent and name or by an inherited environment variable.
 * endProcessesLeftCarrying() builds on processesCarrying(), taking the pid back out of the text it
 * returns.
 */
#include "tests/support/process_census.h"

#include <dirent.h>

#include <csignal>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/wait_until.h"

namespace Tsumiki::Testing {

pid_t keyboardGuardOf(pid_t parent) {
  DIR* proc = opendir("/proc");
  pid_t found = 0;
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string pid, name, state;
    pid_t ppid = 0;
    // The kernel shows the name in parentheses and cuts it at 15 characters, which this one just
    // fits.
    if (stat >> pid >> name >> state >> ppid && name == "(keywarden-guard)" && ppid == parent &&
        state != "Z")
      found = std::stoi(pid);
  }
  if (proc) closedir(proc);
  return found;
}

std::vector<std::string> processesCarrying(const std::string& assignment) {
  std::vector<std::string> found;
  DIR* proc = opendir("/proc");
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    auto read = [&](const char* what) {
      std::ifstream in("/proc/" + pid + "/" + what, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The added NUL lets the first variable match like the others. With NULs on both sides, "A=1"
    // matches neither "BA=1" nor "A=12". An unreadable file gives an empty environment and no
    // match.
    const std::string environment = '\0' + read("environ");
    if (environment.find('\0' + assignment + '\0') == std::string::npos) continue;
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string id, name, state;
    if (stat >> id >> name >> state && state == "Z") continue;  // ended, its parent not told
    std::string command = read("cmdline");
    for (char& c : command)
      if (c == '\0') c = ' ';
    found.push_back(pid + " " + command);
  }
  if (proc) closedir(proc);
  return found;
}

std::string endProcessesLeftCarrying(const std::string& assignment) {
  using namespace std::chrono_literals;
  std::vector<std::string> left;
  // Stops at the first non-empty census; finding nothing takes the full second.
  waitUntil([&] { return !(left = processesCarrying(assignment)).empty(); }, 1s);
  std::string named;
  for (const std::string& process : left) {
    named += "\n  " + process;
    // stoi stops at the blank: "123 dbus-daemon" gives 123.
    kill(std::stoi(process), SIGTERM);
  }
  return named;
}

}  // namespace Tsumiki::Testing
