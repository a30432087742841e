// The file system side of the dictionaries: whole-file reads and safe replacement.
#pragma once

#include <string>

namespace Tsumiki {

// The bytes of the file at `path`; false (and `contents` untouched) when it cannot be read.
bool readWholeFile(const std::string& path, std::string& contents);

// Replaces the file at `path` with `contents` through a temporary file in the same directory
// (written, fsynced, renamed over it), so the old file survives any failure intact; a
// symbolic link is followed, so it stays a link. On
// failure answers false with `error` set to one line naming the file; no temporary remains.
bool replaceFile(const std::string& path, const std::string& contents, std::string& error);

}  // namespace Tsumiki
