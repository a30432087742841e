// tsumiki-replay [--appdir DIR] [--check] CONFIG [EVENTS]: tries key tables without a
// desktop; --check first explains what in CONFIG will not work as written.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/configuration_check.h"
#include "config/configuration_loader.h"
#include "conversion/learning_dictionary.h"
#include "conversion/program_directory.h"
#include "tools/program_arguments.h"
#include "tools/replay/event_lines.h"
#include "tools/replay/replay.h"

namespace {

constexpr int kFailure = 2;
constexpr int kFindings = 1;
constexpr int kNotSaved = 3;  // learnt words did not reach their file
constexpr char kUsage[] = "usage: tsumiki-replay [--appdir DIR] [--check] CONFIG [EVENTS]";

int fail(const std::string& message) {
  std::cerr << "tsumiki-replay: " << message << std::endl;
  return kFailure;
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
  if (files.empty() || files.size() > 2) {
    return fail(kUsage);
  }
  const std::string& config = files[0];
  const std::string eventsName = files.size() > 1 ? files[1] : "-";

  const bool replaying = !check || files.size() > 1;
  std::ifstream eventsFile;
  if (replaying && eventsName != "-") {
    eventsFile.open(std::filesystem::u8path(eventsName));
    if (!eventsFile) return fail(eventsName + ": cannot open the event file");
  }
  std::istream& events = eventsName != "-" ? static_cast<std::istream&>(eventsFile) : std::cin;

  Tsumiki::TReplay replay(std::cout);
  Tsumiki::TConfigurationCheck checker;
  Tsumiki::TConfigurationLoad load =
      Tsumiki::loadConfigurationFile(config, check ? &checker : nullptr);
  if (!load.holder) return fail(load.error);
  int status = 0;
  if (check) {
    // Alone, the check is the output; before a replay it stays out of the transcript.
    std::ostream& report = replaying ? std::cerr : std::cout;
    const std::vector<Tsumiki::TFinding> findings = checker.findings();
    for (const Tsumiki::TFinding& finding : findings)
      report << Tsumiki::findingLine(config, finding) << '\n';
    report << config << ": "
           << (findings.empty() ? std::string("no warnings")
                                : std::to_string(findings.size()) +
                                      (findings.size() == 1 ? " warning" : " warnings"))
           << std::endl;
    status = findings.empty() ? 0 : kFindings;
    if (!replaying) {
      // The check changes nothing: releasing the tree would save its learning dictionaries
      // (creating files that do not exist yet), so it ends without releasing it.
      std::cout.flush();
      std::cerr.flush();
      std::_Exit(status);
    }
  } else {
    for (const std::string& message : Tsumiki::startupMessages(load))
      std::cerr << "tsumiki-replay: " << message << '\n';
  }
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
  // The learning dictionaries said on stderr which file failed and at which step.
  if (Tsumiki::TLearningDictionary::saveFailures() > 0) return kNotSaved;
  return status;
}
