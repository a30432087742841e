/*
 * Takes a backtrace of a process's main thread as text through gdb, and decides from the function
 * and library names in such a text whether it shows a hang inside the XIM server.
 */
#include "tests/fcitx5/harness/xim_hang.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Tsumiki::Fcitx5Testing {

std::string mainThreadStack(pid_t pid) {
  // With -batch gdb exits after the backtrace, and `timeout` ends it after 20 seconds, so the read
  // loop below cannot block for good.
  const std::string command =
      "timeout 20 gdb -nx -batch -p " + std::to_string(pid) + " -ex 'thread 1' -ex bt 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return "";
  std::string stack;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) stack.append(buffer, n);
  pclose(out);
  return stack;
}

bool waitsInXimServer(const std::string& stack) {
  // In lower case, one search finds both `Tsumiki::` frames and `libtsumikifude.so`.
  std::string lower = stack;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  const bool waitsOnServer = lower.find("xcb_wait_for_reply") != std::string::npos ||
                             lower.find("xcb_request_check") != std::string::npos;
  const bool inXimServer = lower.find("xcb_im_") != std::string::npos;
  const bool ours = lower.find("tsumiki") != std::string::npos;
  return waitsOnServer && inXimServer && !ours;
}

}  // namespace Tsumiki::Fcitx5Testing
