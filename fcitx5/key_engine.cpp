/*
 * Keeps at most one configuration tree in `holder` and passes key events, learnt pairs and
 * headword queries on to it; with no tree these calls do nothing or answer an empty string. load()
 * reads the whole file into memory, then swaps trees through unload(), which the destructor also
 * runs, so a tree dropped either way first sends its pending key-ups.
 */
#include "fcitx5/key_engine.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "config/configuration_loader.h"
#include "conversion/appropriate_word.h"

namespace Tsumiki {

KeyEngine::~KeyEngine() { unload(); }

std::string KeyEngine::load(const std::string& path, std::vector<std::string>* notes) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream document;
  if (file) document << file.rdbuf();
  if (!file || file.bad()) return path + ": cannot be read: " + std::strerror(errno);
  // With no tree running there is nothing to protect, so the text is then parsed only once.
  if (holder) {
    // A trial first. Its tree read the learning files as they were before this run's words
    // were saved: it goes, and the real load follows the save.
    TConfigurationLoad trial = loadConfigurationText(document.str(), path);
    if (!trial.holder) return trial.error;
  }
  unload();
  TConfigurationLoad load = loadConfigurationText(document.str(), path);
  if (!load.holder) return load.error;
  holder = load.holder;
  if (notes) *notes = startupMessages(load);
  return "";
}

void KeyEngine::handleKey(int vk, int kind) {
  if (holder) holder->handleKey(vk, kind);
}

void KeyEngine::unload() {
  if (!holder) return;
  holder->releaseAllHeldKeys();
  holder.reset();
}

void KeyEngine::storeLearningPair(const std::string& reading, const std::string& word) {
  if (!holder) return;
  if (boost::shared_ptr<TAppropriateWord> item = findAppropriateWord(*holder, ""))
    item->storeLearning(reading, word);
}

std::string KeyEngine::headword() const {
  if (!holder) return "";
  boost::shared_ptr<TAppropriateWord> item = findAppropriateWord(*holder, "");
  return item ? item->headword() : "";
}

}  // namespace Tsumiki
