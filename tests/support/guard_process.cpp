/*
 * Finds the guard by reading each /proc entry's stat file for name, parent and state; entries
 * without a readable one are passed over, and the last match wins.
 */
#include "tests/support/guard_process.h"

#include <dirent.h>

#include <fstream>
#include <string>

namespace Tsumiki::Testing {

pid_t keyboardGuardOf(pid_t parent) {
  DIR* proc = opendir("/proc");
  pid_t found = 0;
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string pid, name, state;
    pid_t ppid = 0;
    if (stat >> pid >> name >> state >> ppid && name == "(keywarden-guard)" && ppid == parent &&
        state != "Z")
      found = std::stoi(pid);
  }
  if (proc) closedir(proc);
  return found;
}

}  // namespace Tsumiki::Testing
