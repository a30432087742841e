// Where a front end looks for the configuration file.
#pragma once

#include <string>
#include <vector>

namespace Tsumiki {

// The user's configuration folder: XDG_CONFIG_HOME when it is an absolute path, else
// `homeDirectory` + "/.config"; on Windows %APPDATA% (else `homeDirectory` + "/AppData/Roaming").
std::string configurationHome(const std::string& homeDirectory);

// The candidates, in the order they are tried: the home directory's ".tsumikifude" and
// "tsumikifude.xml", `configHome` + "/tsumikifude/tsumikifude.xml", the program directory's
// "tsumikifude.xml", the repository samples at "../../sample/" from the program directory, and
// last the installed samples (`installedSamples`, relative to the program directory; none
// when empty). Paths are joined as text.
std::vector<std::string> configurationCandidates(const std::string& homeDirectory,
                                                 const std::string& configHome,
                                                 const std::string& programDirectory,
                                                 const std::string& installedSamples);
// The same for this process: the home directory that "~/" hrefs resolve under
// (homeDirectoryPath) and the program directory that the other hrefs resolve against.
std::vector<std::string> configurationCandidates(const std::string& installedSamples);

// The first candidate naming an existing regular file (directories are skipped), without dot
// segments (withoutDotSegments); "" if none.
std::string findConfiguration(const std::vector<std::string>& candidates);

}  // namespace Tsumiki
