#include "keywarden/process_state.h"

#include <fstream>
#include <sstream>
#include <string>

namespace Keywarden {

namespace {

// The fields after the command name, which may hold spaces and parentheses of its own: the
// state letter first.
std::string fieldsAfterName(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line.substr(close + 2) : "";
}

}  // namespace

char processState(pid_t pid) {
  std::string fields = fieldsAfterName(pid);
  return fields.empty() ? 0 : fields[0];
}

unsigned long long processStartTime(pid_t pid) {
  // The start time is the 22nd field, the 20th after the name.
  std::istringstream fields(fieldsAfterName(pid));
  std::string field;
  for (int i = 0; i < 19 && fields >> field; ++i) {
  }
  unsigned long long start = 0;
  fields >> start;
  return start;
}

}  // namespace Keywarden
