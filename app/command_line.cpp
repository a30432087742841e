#include "app/command_line.h"

#ifndef TSUMIKI_VERSION
#define TSUMIKI_VERSION "unknown"
#endif

namespace {

// "--name=value" or "--name value"; false when `name` is not the option at args[i].
bool optionValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                 std::string& value, std::string& error) {
  const std::string& arg = args[i];
  if (arg.compare(0, name.size() + 1, name + "=") == 0) {
    value = arg.substr(name.size() + 1);
  } else if (arg == name) {
    if (i + 1 == args.size()) {
      error = name + " needs a value";
      return true;
    }
    value = args[++i];
  } else {
    return false;
  }
  if (value.empty()) error = name + " needs a value";
  return true;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool decided = false;  // an action other than running was asked for
  for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
    const std::string& arg = args[i];
    std::string value;
    if (arg == "--help" || arg == "-h") {
      if (!decided) line.action = CommandLine::Action::Help;
      decided = true;
    } else if (arg == "--version") {
      if (!decided) line.action = CommandLine::Action::Version;
      decided = true;
    } else if (optionValue(args, i, "--config", value, line.error)) {
      line.configPath = value;
    } else if (optionValue(args, i, "--autostart", value, line.error)) {
      if (!line.error.empty()) break;
      if (value != "on" && value != "off") {
        line.error = "--autostart takes on or off, not \"" + value + "\"";
        break;
      }
      if (!decided) {
        line.action = CommandLine::Action::Autostart;
        line.autostart = value == "on";
      }
      decided = true;
    } else {
      line.warnings.push_back("ignoring the argument \"" + arg + "\"");
    }
  }
  return line;
}

std::string usageText() {
  return "usage: tsumikifude [--config FILE] [--autostart on|off] [--help] [--version]\n"
         "Japanese input through the key tables of a configuration file.\n"
         "  --config FILE        read FILE instead of searching for the configuration\n"
         "  --autostart on|off   start (or no longer start) the program with the desktop\n"
         "                       session: writes or removes "
         "~/.config/autostart/tsumikifude.desktop\n"
         "  --help               show this text\n"
         "  --version            show the version\n"
         "Without --config the first of these is read: ~/.tsumikifude, ~/tsumikifude.xml,\n"
         "~/.config/tsumikifude/tsumikifude.xml, tsumikifude.xml beside the program, then the\n"
         "samples that come with the program.\n"
         "SIGUSR1 or \"Reload configuration\" in the status window's menu reads it again.\n";
}

std::string versionText() { return std::string("tsumikifude ") + TSUMIKI_VERSION + "\n"; }
