// Where start-up looks for the configuration file.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The user's home directory as bytes: HOME when set, else the password database's entry (where
// wxGetHomeDir looks, without its round trip through the locale's encoding, which loses a name
// that is not valid in it).
std::string homeDirectory();
// The user's configuration folder: XDG_CONFIG_HOME when it is an absolute path, else
// `homeDirectory` + "/.config".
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

// The first candidate naming an existing regular file (directories are skipped); "" if none.
std::string findConfiguration(const std::vector<std::string>& candidates);
