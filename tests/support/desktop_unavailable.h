// A desktop test whose test desktop (X server, window manager, input method framework, the
// receiving field) did not come up has shown nothing about the product. It says why and ends
// with exit status 75, the one status tests/support/retry_desktop.sh runs again; every other
// failure, a failed assertion above all, is final.
#pragma once

#include <cstdio>
#include <string>

#include <unistd.h>

namespace Tsumiki::Testing {

constexpr int kDesktopUnavailable = 75;

// Never returns. Children the test started are ended by retry_desktop.sh, which runs each try
// in a process group of its own.
[[noreturn]] inline void desktopUnavailable(const std::string& why) {
  std::fprintf(stderr, "test desktop did not come up: %s\n", why.c_str());
  std::fflush(nullptr);
  _exit(kDesktopUnavailable);
}

}  // namespace Tsumiki::Testing
