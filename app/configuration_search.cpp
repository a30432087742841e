#include "app/configuration_search.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

std::string homeDirectory() {
  if (const char* home = std::getenv("HOME")) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::vector<std::string> configurationCandidates(const std::string& homeDirectory,
                                                 const std::string& programDirectory) {
  return {
      homeDirectory + "/.tsumikifude",
      homeDirectory + "/tsumikifude.xml",
      programDirectory + "/tsumikifude.xml",
      programDirectory + "/../../sample/tsumikifude.xml",
      programDirectory + "/../../sample/qwerty.xml",
  };
}

std::string findConfiguration(const std::vector<std::string>& candidates) {
  for (const std::string& path : candidates) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
  }
  return "";
}
