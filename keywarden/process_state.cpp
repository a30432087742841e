#include "keywarden/process_state.h"

#include <fstream>
#include <string>

namespace Keywarden {

char processState(pid_t pid) {
  // The letter follows the command name's closing parenthesis (a name may hold spaces and
  // parentheses of its own).
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

}  // namespace Keywarden
