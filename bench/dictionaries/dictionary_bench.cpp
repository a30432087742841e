// Lookups of the dictionaries as conversion makes them: SKK-JISYO.L and a learning dictionary
// of 100,000 readings, searched for a long reading and for each of its prefixes.
// Run: build/bin/dictionaries_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "conversion/learning_dictionary.h"
#include "conversion/skk_dictionary.h"
#include "text/cp932.h"
#include "text/file_system.h"
#include "text/sjis_char_separator.h"

namespace {

using namespace Tsumiki;

const std::string& fileBytes() {
  static const std::string bytes = [] {
    std::string text;
    if (!readWholeFile(TSUMIKI_SKK_JISYO_L, text)) {
      std::fprintf(stderr, "cannot read %s (build the skk_jisyo_l_sjis target)\n",
                   TSUMIKI_SKK_JISYO_L);
      std::exit(2);
    }
    return text;
  }();
  return bytes;
}

TSkkDictionary& skk() {
  static TSkkDictionary* dictionary = [] {
    auto* d = new TSkkDictionary;
    d->load(fileBytes());
    return d;
  }();
  return *dictionary;
}

// 100,000 readings taken from the okuri-nasi part of SKK-JISYO.L, a few words each.
TLearningDictionary& learning() {
  static TLearningDictionary* dictionary = [] {
    auto* d = new TLearningDictionary;
    const std::string& text = fileBytes();
    size_t start = text.find(";; okuri-nasi entries.");
    size_t readings = 0;
    for (size_t line = text.find('\n', start) + 1; line < text.size() && readings < 100000;) {
      size_t end = text.find('\n', line);
      if (end == std::string::npos) end = text.size();
      size_t space = text.find(' ', line);
      if (space < end) {
        std::string reading = text.substr(line, space - line);
        d->addWord(reading, reading, 1 + readings % 5);
        d->addWord(reading, "x" + reading, 1);
        ++readings;
      }
      line = end + 1;
    }
    return d;
  }();
  return *dictionary;
}

const std::string kLongReading = *utf8ToCp932("ほっかいどうだいがく");

void BM_SkkSearchLongReading(benchmark::State& state) {
  TSkkDictionary& dictionary = skk();
  for (auto _ : state) benchmark::DoNotOptimize(dictionary.search(kLongReading));
}
BENCHMARK(BM_SkkSearchLongReading);

// What typing the reading character by character asks of both dictionaries.
void BM_SearchEveryPrefixOfLongReading(benchmark::State& state) {
  TSkkDictionary& dictionary = skk();
  TLearningDictionary& learnt = learning();
  const auto characters = TSjisCharSeparator::split(kLongReading);
  for (auto _ : state) {
    std::string prefix;
    for (const std::string& character : characters) {
      prefix += character;
      benchmark::DoNotOptimize(dictionary.search(prefix));
      benchmark::DoNotOptimize(learnt.search(prefix));
    }
  }
  state.SetItemsProcessed(state.iterations() * characters.size());
}
BENCHMARK(BM_SearchEveryPrefixOfLongReading)->Unit(benchmark::kMicrosecond);

void BM_LearningSearch(benchmark::State& state) {
  TLearningDictionary& learnt = learning();
  for (auto _ : state) benchmark::DoNotOptimize(learnt.search(kLongReading));
}
BENCHMARK(BM_LearningSearch);

void BM_LearningAddWord(benchmark::State& state) {
  TLearningDictionary& learnt = learning();
  for (auto _ : state) learnt.addWord(kLongReading, kLongReading, 1);
}
BENCHMARK(BM_LearningAddWord);

void BM_SkkLoadWholeFile(benchmark::State& state) {
  for (auto _ : state) {
    TSkkDictionary dictionary;
    dictionary.load(fileBytes());
    benchmark::DoNotOptimize(dictionary.readingCount());
  }
}
BENCHMARK(BM_SkkLoadWholeFile)->Unit(benchmark::kMillisecond);

void BM_LearningSave100000Readings(benchmark::State& state) {
  TLearningDictionary& learnt = learning();
  for (auto _ : state) {
    std::ostringstream out;
    learnt.write(out);
    benchmark::DoNotOptimize(out.str().size());
  }
}
BENCHMARK(BM_LearningSave100000Readings)->Unit(benchmark::kMillisecond);

}  // namespace

// What one key costs the status window and the fcitx5 panel in conversions: 44 guide words
// (kanji candidates) to UTF-8.
void BM_GuideWordsToUtf8(benchmark::State& state) {
  const std::string word = *utf8ToCp932("北海道大学");
  for (auto _ : state) {
    for (int label = 0; label < 44; ++label) benchmark::DoNotOptimize(cp932ToUtf8Escaped(word));
  }
}
BENCHMARK(BM_GuideWordsToUtf8)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
