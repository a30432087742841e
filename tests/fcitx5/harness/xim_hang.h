// Tells a test desktop whose fcitx5 hangs inside its XIM server apart from a failure of what
// runs in it. Under load fcitx5 5.0's XIM server now and then waits forever on a reply of the X
// server (also with no addon of ours loaded); a test on an XIM field then fails without having
// shown anything about the product.
#pragma once

#include <sys/types.h>

#include <string>

namespace Tsumiki::Fcitx5Testing {

// The backtrace of `pid`'s main thread, through gdb (bounded); "" when gdb is missing or fails.
std::string mainThreadStack(pid_t pid);
// True when `stack` waits on the X server inside fcitx5's XIM server and holds no frame of
// ours: a hang of the test desktop, not of the engine.
bool waitsInXimServer(const std::string& stack);

}  // namespace Tsumiki::Fcitx5Testing
