// Where start-up looks for the configuration file.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The five candidates, in the order they are tried: the home directory's ".tsumikifude" and
// "tsumikifude.xml", the program directory's "tsumikifude.xml", then the repository samples
// at "../../sample/" from the program directory. Paths are joined as text.
// The user's home directory as bytes: HOME when set, else the password database's entry (where
// wxGetHomeDir looks, without its round trip through the locale's encoding, which loses a name
// that is not valid in it).
std::string homeDirectory();

std::vector<std::string> configurationCandidates(const std::string& homeDirectory,
                                                 const std::string& programDirectory);

// The first candidate naming an existing regular file (directories are skipped); "" if none.
std::string findConfiguration(const std::vector<std::string>& candidates);
