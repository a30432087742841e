// Where the shared block lives: a file in a directory only this user can create files in, so
// nobody else can occupy its name before the program starts.
#pragma once

#include <string>

namespace InputPilot {

// The block's file: $XDG_RUNTIME_DIR/<shared name> when that directory is this user's and
// private; otherwise (unset, or not private) <cache>/tsumikifude/<shared name>.<host>, with
// <cache> = $XDG_CACHE_HOME or $HOME/.cache, the last directory created 0700 when missing (the
// host keeps copies on machines sharing a home directory apart). Empty, with a one-line
// reason in `error`, when neither place is usable.
std::string blockPath(std::string& error);

// Whether `path` is a directory (not a symbolic link) owned by the effective user that nobody
// else can write to.
bool isPrivateDirectory(const std::string& path);

}  // namespace InputPilot
