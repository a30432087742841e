// What learning costs the key path while the saver writes a dictionary of 100,000 readings
// over and over, and what loading 100,000 words of one reading costs. Prints figures.
// Run: build/bin/learning_bench [seconds of typing, default 3]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "conversion/learning_dictionary.h"
#include "conversion/learning_saver.h"
#include "conversion/learning_table.h"
#include "text/file_system.h"

namespace {

using namespace Tsumiki;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string readingOf(unsigned i) { return "r" + std::to_string(i * 2654435761u % 1000003u); }

std::string bigFile(unsigned readings) {
  std::string text = ";; okuri-ari entries.\n;; okuri-nasi entries.\n";
  for (unsigned i = 0; i < readings; ++i)
    text +=
        readingOf(i) + " /w" + std::to_string(i) + "\\" + std::to_string(1 + i % 7) + "/x\\1/\n";
  return text;
}

struct Typing {
  std::vector<double> events;  // ms per key event, sorted
  unsigned saves = 0;
  double at(double q) const {
    return events[std::min(events.size() - 1, size_t(q * events.size()))];
  }
};

// Types for `seconds`: per key event the lookup of a reading and the learning of the choice.
Typing type(const std::string& path, double seconds) {
  Typing typing;
  TLearningDictionary dictionary;
  dictionary.setAttribute("href", path);
  FileStamp last = stampOf(path);
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  for (unsigned i = 0; Clock::now() < end; ++i) {
    const std::string reading = readingOf(i % 150000);
    const auto start = Clock::now();
    auto words = dictionary.search(reading);
    dictionary.addWord(reading, words.empty() ? "new" : words.front(), 1);
    typing.events.push_back(ms(Clock::now() - start));
    if (i % 64 == 0) {
      FileStamp now = stampOf(path);
      if (now != last) ++typing.saves, last = now;
    }
    usleep(200);  // typing, not a tight loop
  }
  std::sort(typing.events.begin(), typing.events.end());
  return typing;
}

void print(const char* what, const Typing& t) {
  std::printf("  %-34s %6zu events, %3u saves; median %.4f, p99 %.4f, p99.9 %.4f, max %.4f ms\n",
              what, t.events.size(), t.saves, t.at(0.5), t.at(0.99), t.at(0.999), t.events.back());
}

void keyPathWhileSaving(const std::string& directory, double seconds) {
  const std::string path = directory + "/learn.dic";
  const std::string file = bigFile(100000);
  std::string error;
  if (!replaceFile(path, file, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  // The time a key event would wait if the save ran on the key path.
  double inlineMs = 0;
  {
    TLearningDictionary dictionary;
    dictionary.setAttribute("href", path);
    dictionary.addWord("k", "w", 1);
    const auto start = Clock::now();
    dictionary.save();
    inlineMs = ms(Clock::now() - start);
  }
  std::printf("key path with a dictionary of 100,000 readings (%.1f MB file)\n", file.size() / 1e6);
  std::printf("  one save on the key path would take %.2f ms\n", inlineMs);
  TLearningSaver::setInterval(std::chrono::milliseconds(0));
  print("no saving:", type(path, seconds));
  TLearningSaver::setInterval(std::chrono::milliseconds(1));  // saving all the time
  print("saving in the background nonstop:", type(path, seconds));
  TLearningSaver::setInterval(std::chrono::minutes(1));
}

void loadOneReading(unsigned words, bool compare) {
  std::string line = "r /";
  for (unsigned i = 0; i < words; ++i)
    line += "w" + std::to_string(i) + "\\" + std::to_string(1 + i % 5) + "/";
  line += "\n";
  // Once more, so that every word is met again and moves.
  line += line;

  auto start = Clock::now();
  TLearningTable table;
  table.readText(line, 0xFFFF);
  const double batched = ms(Clock::now() - start);

  if (!compare) {
    std::printf("load one reading with %u words (each twice): %.1f ms\n", words, batched);
    return;
  }
  // What loading cost before: one addWord per pair, each a scan and a shift of the list.
  start = Clock::now();
  TLearningTable oneByOne;
  for (unsigned pass = 0; pass < 2; ++pass)
    for (unsigned i = 0; i < words; ++i)
      oneByOne.addWord("r", "w" + std::to_string(i), 1 + i % 5, 0xFFFF);
  const double sequential = ms(Clock::now() - start);
  std::printf(
      "load one reading with %u words (each twice): %.1f ms; one addWord per pair: "
      "%.1f ms; same order: %s\n",
      words, batched, sequential, table.entries == oneByOne.entries ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  char pattern[] = "/tmp/learning-benchXXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string directory = pattern;
  keyPathWhileSaving(directory, seconds);
  for (unsigned words : {10000u, 30000u}) loadOneReading(words, true);
  loadOneReading(100000, false);  // one by one it takes minutes
  std::system(("rm -rf '" + directory + "'").c_str());
  return 0;
}
