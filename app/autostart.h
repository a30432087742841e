// Starting the program with the desktop session: an XDG autostart entry.
#pragma once

#include <string>

// configHome + "/autostart/tsumikifude.desktop".
std::string autostartEntryPath(const std::string& configHome);

// The entry's text: starts `program` (an absolute path), with "--config `configPath`" when
// that is not empty, quoted as desktop entries require.
std::string autostartEntry(const std::string& program, const std::string& configPath);

// Writes (`on`) or removes the entry; folders are created as needed and the file is replaced
// whole. Answers what was done, one line, or throws std::runtime_error with the path and the
// reason.
std::string setAutostart(bool on, const std::string& configHome, const std::string& program,
                         const std::string& configPath);
