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

std::string configurationHome(const std::string& homeDirectory) {
  // A relative value is invalid by the XDG rules and is ignored like an unset one.
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome && configHome[0] == '/') return configHome;
  return homeDirectory + "/.config";
}

std::vector<std::string> configurationCandidates(const std::string& homeDirectory,
                                                 const std::string& configHome,
                                                 const std::string& programDirectory,
                                                 const std::string& installedSamples) {
  std::vector<std::string> candidates = {
      homeDirectory + "/.tsumikifude",
      homeDirectory + "/tsumikifude.xml",
      configHome + "/tsumikifude/tsumikifude.xml",
      programDirectory + "/tsumikifude.xml",
      programDirectory + "/../../sample/tsumikifude.xml",
      programDirectory + "/../../sample/qwerty.xml",
  };
  if (!installedSamples.empty()) {
    candidates.push_back(programDirectory + "/" + installedSamples + "/tsumikifude.xml");
    candidates.push_back(programDirectory + "/" + installedSamples + "/qwerty.xml");
  }
  return candidates;
}

std::string findConfiguration(const std::vector<std::string>& candidates) {
  for (const std::string& path : candidates) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
  }
  return "";
}
