#include "host/engine_host.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/configuration_loader.h"
#include "conversion/appropriate_word.h"
#include "items/holder.h"

namespace Tsumiki {
namespace {

// The reader is handed the bytes, not the name: it would pass the name through the locale's
// encoding and miss a file whose directory name is not valid in it.
bool readConfigurationText(const std::string& path, std::string& text, std::string& error) {
#ifdef _WIN32
  // UTF-8, as every name of the engine; a narrow name would be read in the ANSI code page.
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
#else
  std::ifstream file(path, std::ios::binary);
#endif
  std::ostringstream document;
  if (file) document << file.rdbuf();
  if (!file || file.bad()) {
    error = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  text = document.str();
  return true;
}

}  // namespace

std::string warningCount(std::size_t findings) {
  if (findings == 0) return "no warnings";
  return std::to_string(findings) + (findings == 1 ? " warning" : " warnings");
}

std::string findingsSummary(const std::string& path, std::size_t findings) {
  if (findings == 0) return "";
  return path + ": " + warningCount(findings) + "; see them with: tsumiki-replay --check " + path;
}

EngineHost::EngineHost() = default;

EngineHost::~EngineHost() { release(); }

HostLoad EngineHost::load(const std::string& path) {
  HostLoad result;
  std::string text;
  if (!readConfigurationText(path, text, result.error)) return result;
  if (holder) {
    {
      // A trial first, so that a configuration that does not load changes nothing. Its tree
      // read the learning files as they were before this run's words were saved: it goes.
      TConfigurationLoad trial = loadConfigurationText(text, path);
      if (!trial.holder) {
        result.error = trial.error;
        return result;
      }
    }
    // The tree goes before the new one reads the learning files: what it could not save
    // (kept in NAME.unsaved, or for the process) is taken in by the new tree's dictionaries of
    // the same files.
    if (!holder->saveLearning())
      result.notes.push_back(
          "learnt words could not be saved (the lines before say where): the new tables keep "
          "them for their next save");
    release();
  }
  TConfigurationCheck check;
  TConfigurationLoad load = loadConfigurationText(text, path, &check);
  ++changes, ++runs;
  if (!load.holder) {
    result.error = load.error;
    return result;
  }
  holder = load.holder;
  for (std::string& note : startupMessages(load)) result.notes.push_back(std::move(note));
  result.findings = check.findings();
  return result;
}

void EngineHost::handleKey(int code, int kind) {
  if (!holder) return;
  ++changes;
  if (holder->runsAny(code, kind)) ++runs;
  holder->handleKey(code, kind);
}

void EngineHost::release(HeldKeys keys) {
  if (holder) {
    ++changes, ++runs;
    if (keys == HeldKeys::Release) holder->releaseAllHeldKeys();
    holder.reset();
  }
}

void EngineHost::storeLearningPair(const std::string& reading, const std::string& word) {
  if (!holder) return;
  ++changes, ++runs;
  if (boost::shared_ptr<TAppropriateWord> item = findAppropriateWord(*holder, ""))
    item->storeLearning(reading, word);
}

std::string EngineHost::headword() const {
  if (!holder) return "";
  boost::shared_ptr<TAppropriateWord> item = findAppropriateWord(*holder, "");
  return item ? item->headword() : "";
}

const StatusSnapshot& EngineHost::status(StatusSnapshot::Guides guides) {
  const bool unchanged =
      guides == StatusSnapshot::Guides::WithChoices ? snapshotRuns == runs : snapshotAt == changes;
  if (unchanged && snapshotGuides == guides) return snapshot;
  const unsigned long taken = snapshot.taken + 1;
  if (holder) {
    snapshot.take(*holder, guides);
  } else {
    snapshot = StatusSnapshot();
    snapshot.choices.fill(TAppropriateWord::kNothing);
  }
  snapshot.taken = taken;
  snapshotAt = changes;
  snapshotRuns = runs;
  snapshotGuides = guides;
  return snapshot;
}

}  // namespace Tsumiki
