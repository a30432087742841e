#include "inputpilot/block_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "inputpilot/shared_block.h"

namespace InputPilot {
namespace {

std::string fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // Relative paths mean nothing here (the XDG rule: ignore them).
  return value && value[0] == '/' ? value : "";
}

std::string hostName() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || !host[0]) return "localhost";
  for (char* c = host; *c; ++c)
    if (*c == '/') *c = '_';
  return host;
}

}  // namespace

bool isPrivateDirectory(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 022) == 0;
}

std::string blockPath(std::string& error) {
  std::string runtime = fromEnvironment("XDG_RUNTIME_DIR");
  if (!runtime.empty() && isPrivateDirectory(runtime)) return runtime + "/" + kSharedName;
  std::string cache = fromEnvironment("XDG_CACHE_HOME");
  if (cache.empty()) {
    std::string home = fromEnvironment("HOME");
    if (home.empty()) {
      error = "no place for the shared block: XDG_RUNTIME_DIR " +
              std::string(runtime.empty() ? "is unset" : "is not private") + " and HOME is unset";
      return "";
    }
    cache = home + "/.cache";
  }
  mkdir(cache.c_str(), 0700);  // may exist; checked below through its child
  std::string dir = cache + "/tsumikifude";
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create " + dir + ": " + std::strerror(errno);
    return "";
  }
  if (!isPrivateDirectory(dir)) {
    error = dir + " is not a directory private to this user; not using it";
    return "";
  }
  return dir + "/" + kSharedName + "." + hostName();
}

}  // namespace InputPilot
