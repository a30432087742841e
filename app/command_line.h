// The desktop program's command line, read before the toolkit starts (no display needed).
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  enum class Action { Run, Help, Version, Autostart };
  Action action = Action::Run;
  // --config PATH: that file is read and the search is skipped; "" for the search.
  std::string configPath;
  // --autostart on|off: whether the session starts the program from now on.
  bool autostart = false;
  // One line for each argument that is ignored.
  std::vector<std::string> warnings;
  // A misused option: nothing else of the line is to be used.
  std::string error;
};

// `args` without the program name. The first of --help, --version and --autostart decides the
// action; everything that is no option of the program is ignored with a warning.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// For --help: every option, one line each, ending in a newline.
std::string usageText();
// For --version: "tsumikifude VERSION".
std::string versionText();
