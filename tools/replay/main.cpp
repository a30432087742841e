// tsumiki-replay [--appdir DIR] [--check] CONFIG [EVENTS]: tries key tables without a
// desktop; --check first explains what in CONFIG will not work as written. --check CONFIG...
// checks several configurations, one summary each.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/learning_dictionary.h"
#include "text/program_directory.h"
#include "tools/program_arguments.h"
#include "tools/replay/event_lines.h"
#include "tools/replay/replay.h"

namespace {

constexpr int kFailure = 2;
constexpr int kFindings = 1;
constexpr int kNotSaved = 3;  // learnt words did not reach their file
constexpr char kUsage[] =
    "usage: tsumiki-replay [--appdir DIR] [--check] CONFIG [EVENTS] | "
    "tsumiki-replay [--appdir DIR] --check CONFIG... | tsumiki-replay --version";

int fail(const std::string& message) {
  std::cerr << "tsumiki-replay: " << message << std::endl;
  return kFailure;
}

// An event file is never an XML document: its lines are events, "#" comments or empty (an
// empty file included). A configuration starts with "<" (after a byte order mark and white
// space). A file that cannot be read is taken as a configuration, whose load then says why.
bool isEventFile(const std::string& name) {
  if (name == "-") return true;
  std::ifstream file(std::filesystem::u8path(name), std::ios::binary);
  if (!file) return false;
  std::string start(256, '\0');
  file.read(&start[0], static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<size_t>(file.gcount()));
  if (start.compare(0, 3, "\xEF\xBB\xBF") == 0) start.erase(0, 3);
  const size_t first = start.find_first_not_of(" \t\r\n");
  return first == std::string::npos || start[first] != '<';
}

// What the check found in one configuration, the findings a line each, then the count. The
// status: 0 without findings, 1 with, 2 when it does not load.
int checkConfiguration(const std::string& config, const Tsumiki::HostLoad& load,
                       std::ostream& report) {
  if (!load.error.empty()) return fail(load.error);
  for (const Tsumiki::TFinding& finding : load.findings)
    report << Tsumiki::findingLine(config, finding) << '\n';
  report << config << ": " << Tsumiki::warningCount(load.findings.size()) << std::endl;
  return load.findings.empty() ? 0 : kFindings;
}

// The check changes nothing: releasing a tree would save its learning dictionaries (creating
// files that do not exist yet), so it ends without releasing any.
[[noreturn]] void endCheck(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = Tsumiki::programArguments(argc, argv);
  std::vector<std::string> files;
  bool check = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << "\n";
      return 0;
    }
    if (arg == "--version") {
      std::cout << "tsumiki-replay " << TSUMIKI_VERSION << "\n";
      return 0;
    }
    if (arg == "--check") {
      check = true;
    } else if (arg == "--appdir") {
      if (i + 1 >= args.size()) return fail("--appdir needs a directory");
      Tsumiki::setProgramDirectory(args[++i]);
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
      return fail("unknown option \"" + arg + "\"; " + kUsage);
    } else if (arg != "--") {
      files.push_back(arg);
    }
  }
  if (files.empty() || (!check && files.size() > 2)) return fail(kUsage);
  // --check CONFIG EVENTS checks, then replays; otherwise every file --check is given is a
  // configuration.
  const bool replaying = !check || (files.size() == 2 && isEventFile(files[1]));
  if (check && !replaying) {
    // The first file is a configuration whatever it holds: checked alone, a file that is no
    // XML gets the reader's own message.
    if (files.size() > 1 && std::any_of(files.begin() + 1, files.end(), isEventFile))
      return fail("events go with one configuration; " + std::string(kUsage));
    int worst = 0;
    for (const std::string& config : files) {
      // A tree of its own for each, never released (see endCheck).
      auto* replay = new Tsumiki::TReplay(std::cout);
      worst = std::max(worst, checkConfiguration(config, replay->host().load(config), std::cout));
    }
    endCheck(worst);
  }
  const std::string& config = files[0];
  const std::string eventsName = files.size() > 1 ? files[1] : "-";

  std::ifstream eventsFile;
  if (eventsName != "-") {
    eventsFile.open(std::filesystem::u8path(eventsName));
    if (!eventsFile) return fail(eventsName + ": cannot open the event file");
  }
  std::istream& events = eventsName != "-" ? static_cast<std::istream&>(eventsFile) : std::cin;

  Tsumiki::TReplay replay(std::cout);
  const Tsumiki::HostLoad load = replay.host().load(config);
  if (!load.error.empty()) return fail(load.error);
  int status = 0;
  if (check) {
    // Before a replay the check stays out of the transcript.
    status = checkConfiguration(config, load, std::cerr);
  } else {
    for (const std::string& message : load.notes)
      std::cerr << "tsumiki-replay: " << message << '\n';
  }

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
  // The learning dictionaries said on stderr which file failed and at which step.
  if (Tsumiki::TLearningDictionary::saveFailures() > 0) return kNotSaved;
  return status;
}
