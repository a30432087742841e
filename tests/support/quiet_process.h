// A helper program of a test desktop (Xvfb, openbox, setxkbmap) run with its output thrown away.
#pragma once

#include <string>
#include <vector>

namespace Tsumiki::Testing {

// Starts `args` (looked up in PATH) with standard output and error on /dev/null and the
// environment `envp` (this process's when null); the child's pid, or -1 when it cannot start.
int startQuietly(const std::vector<std::string>& args, char* const* envp = nullptr);

// Runs `args` as startQuietly does and waits for it; its exit status, -1 when it did not start
// or did not exit normally.
int runQuietly(const std::vector<std::string>& args);

// Ends a child started here: SIGTERM, up to 5 s to exit, then SIGKILL; reaps it and sets `pid`
// to -1. Nothing when `pid` is not positive.
void stopProcess(int& pid);

}  // namespace Tsumiki::Testing
