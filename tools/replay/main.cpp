// tsumiki-replay [--appdir DIR] CONFIG [EVENTS]: tries key tables without a desktop.
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/configuration_loader.h"
#include "conversion/program_directory.h"
#include "tools/replay/event_lines.h"
#include "tools/replay/replay.h"

namespace {

constexpr int kFailure = 2;

int fail(const std::string& message) {
  std::cerr << "tsumiki-replay: " << message << std::endl;
  return kFailure;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--appdir") {
      if (i + 1 >= argc) return fail("--appdir needs a directory");
      Tsumiki::setProgramDirectory(argv[++i]);
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
      return fail("unknown option \"" + arg +
                  "\"; usage: tsumiki-replay [--appdir DIR] CONFIG [EVENTS]");
    } else if (arg != "--") {
      files.push_back(arg);
    }
  }
  if (files.empty() || files.size() > 2) {
    return fail("usage: tsumiki-replay [--appdir DIR] CONFIG [EVENTS]");
  }
  const std::string& config = files[0];
  const std::string eventsName = files.size() > 1 ? files[1] : "-";

  std::ifstream eventsFile;
  if (eventsName != "-") {
    eventsFile.open(eventsName);
    if (!eventsFile) return fail(eventsName + ": cannot open the event file");
  }
  std::istream& events = eventsName != "-" ? static_cast<std::istream&>(eventsFile) : std::cin;

  Tsumiki::TReplay replay(std::cout);
  Tsumiki::TConfigurationLoad load = Tsumiki::loadConfigurationFile(config);
  if (!load.holder) return fail(load.error);
  for (const std::string& message : Tsumiki::startupMessages(load))
    std::cerr << "tsumiki-replay: " << message << '\n';
  replay.setHolder(load.holder);
  load.holder.reset();

  std::string line;
  for (long number = 1; std::getline(events, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    try {
      if (auto event = Tsumiki::parseEventLine(line)) replay.run(*event);
    } catch (const std::invalid_argument& e) {
      std::cout.flush();
      replay.release();
      return fail((eventsName == "-" ? std::string("<stdin>") : eventsName) + ":" +
                  std::to_string(number) + ": " + e.what());
    }
  }
  replay.release();
  std::cout.flush();
  return 0;
}
