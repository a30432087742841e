#include "conversion/learning_dictionary.h"

#include <atomic>
#include <cctype>
#include <istream>
#include <iterator>

#include "conversion/learning_saver.h"
#include "text/file_system.h"
#include "text/load_notes.h"
#include "text/program_directory.h"

namespace Tsumiki {
namespace {

std::atomic<int> failedSaves{0};

}  // namespace

TLearningDictionary::TLearningDictionary() = default;

TLearningDictionary::~TLearningDictionary() = default;

void TLearningDictionary::setAttribute(std::string name, std::string value) {
  if (name == "href") {
    // A second "href" names the file anew rather than gluing two paths together.
    path = resolveHref(value);
    saver = std::make_unique<TLearningSaver>(path);
    const std::string problem = saver->load(table, maxCount);
    if (!problem.empty()) TLoadNotes::note(problem);
  } else if (name == "maxcount" || name == "MaxCount") {
    size_t start = 0;
    while (start < value.size() && std::isspace(static_cast<unsigned char>(value[start]))) ++start;
    parseCount(value, start, maxCount);
  }
}

std::vector<std::string> TLearningDictionary::search(std::string reading) {
  std::vector<std::string> words;
  auto found = table.entries.find(reading);
  if (found == table.entries.end()) return words;
  words.reserve(found->second.size());
  for (const CountedWord& pair : found->second) words.push_back(pair.second);
  return words;
}

void TLearningDictionary::addWord(std::string reading, std::string word, uint32_t count) {
  if (reading.empty() || word.empty()) return;
  if (saver) saver->record(reading, word, count, maxCount);
  table.addWord(std::move(reading), std::move(word), count, maxCount);
}

bool TLearningDictionary::save() {
  if (!saver) return true;
  if (saver->saveNow()) return true;
  ++failedSaves;
  return false;
}

int TLearningDictionary::saveFailures() { return failedSaves; }

void TLearningDictionary::read(std::istream& in) {
  readText(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

bool TLearningDictionary::loadFile(const std::string& file) {
  std::string bytes;
  if (!readWholeFile(file, bytes)) return false;
  readText(bytes);
  return true;
}

void TLearningDictionary::write(std::ostream& out) const { table.write(out); }

void TLearningDictionary::readText(const std::string& bytes) {
  table.readText(bytes, maxCount);
  if (saver) saver->recordText(bytes, maxCount);
}

}  // namespace Tsumiki
