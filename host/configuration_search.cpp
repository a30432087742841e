#include "host/configuration_search.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "text/program_directory.h"
#ifdef _WIN32
#include "text/wide_text_win32.h"
#endif

namespace Tsumiki {

std::string configurationHome(const std::string& homeDirectory) {
#ifdef _WIN32
  // Windows programs keep their settings in the roaming application data folder.
  if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData && *appData)
    return utf8FromWide(appData);
  return homeDirectory + "/AppData/Roaming";
#else
  // A relative value is invalid by the XDG rules and is ignored like an unset one.
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome && configHome[0] == '/') return configHome;
  return homeDirectory + "/.config";
#endif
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

std::vector<std::string> configurationCandidates(const std::string& installedSamples) {
  const std::string home = homeDirectoryPath();
  return configurationCandidates(home, configurationHome(home), programDirectory(),
                                 installedSamples);
}

std::string findConfiguration(const std::vector<std::string>& candidates) {
  for (const std::string& path : candidates) {
    std::error_code ignored;
    // The names are UTF-8 (on Windows a narrow path would be read in the ANSI code page).
    if (std::filesystem::is_regular_file(std::filesystem::u8path(path), ignored))
      return withoutDotSegments(path);
  }
  return "";
}

}  // namespace Tsumiki
