// The directory that "href" values of the configuration resolve against.
#pragma once

#include <string>

namespace Tsumiki {

// The directory of the running executable (/proc/self/exe) unless one was set.
std::string programDirectory();
// Overrides it (tsumiki-replay --appdir, tests).
void setProgramDirectory(std::string directory);
// programDirectory() + "/" + href; an absolute href ("/...") is used as it stands.
std::string resolveHref(const std::string& href);

}  // namespace Tsumiki
