#include "app/configuration_search.h"

#include <sys/stat.h>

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
