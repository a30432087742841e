// The directory that "href" values of the configuration resolve against.
#pragma once

#include <string>

namespace Tsumiki {

// The directory of the running executable unless one was set.
std::string programDirectory();
// The directory of the running executable as the system has it (/proc/self/exe,
// GetModuleFileNameW); empty when it does not say.
std::string executableDirectory();
// Overrides it (tsumiki-replay --appdir, tests).
void setProgramDirectory(std::string directory);
// The file an "href" value (Shift_JIS) names, as a UTF-8 path: an absolute href ("/...") as
// it stands, "~/..." under the home directory, anything else under programDirectory(), without
// dot segments (withoutDotSegments). A value that does not convert is used byte for byte.
std::string resolveHref(const std::string& href);
// `path` without "." and ".." segments, so that messages name a file as a person would write
// it (/usr/share/..., not /usr/bin/../share/...): the folders such a segment steps out of are
// resolved as the file system has them (a ".." after a symbolic link leaves the link's target).
// A path with no such segment is returned as it is, symbolic links and all.
std::string withoutDotSegments(const std::string& path);
// The user's home directory as bytes, the one every part of the tool uses ("~/" hrefs, the
// search for the configuration): $HOME when it is set and not empty, else the password
// database's entry; empty when neither is known.
std::string homeDirectoryPath();

}  // namespace Tsumiki
