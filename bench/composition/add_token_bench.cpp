// Cost of one addToken (search every dictionary, de-duplicate, append) on a long reading, with
// the large SKK dictionary and a learning dictionary of 100,000 readings.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "conversion/appropriate_word.h"
#include "conversion/learning_dictionary.h"
#include "conversion/skk_dictionary.h"
#include "text/cp932.h"
#include "text/sjis_char_separator.h"

namespace {

using namespace Tsumiki;

std::string dictionaryPath = TSUMIKI_SKK_JISYO_L;

// One kana per token, as a kana table types them; many prefixes have long candidate lists.
const char kReading[] = "こうしょうにんかいけいしじむしょのしょうかい";

std::vector<std::string> readingTokens() {
  return TSjisCharSeparator::split(utf8ToCp932(kReading).value());
}

// 100,000 distinct readings of two to six hiragana, one to three words each, plus every
// prefix of the benchmark reading so that those searches find something too.
boost::shared_ptr<TLearningDictionary> makeLearning() {
  auto learning = boost::make_shared<TLearningDictionary>();
  unsigned state = 12345;
  auto next = [&state] { return state = state * 1103515245u + 12345u; };
  for (int i = 0; i < 100000; ++i) {
    std::string reading;
    for (int n = 0; n < 2 + i % 5; ++n) {
      reading += '\x82';
      reading += static_cast<char>(0x9F + next() % 83);  // ぁ .. ん
    }
    reading += std::to_string(i);  // keeps every reading distinct
    for (int w = 0; w <= i % 3; ++w) learning->addWord(reading, reading + char('a' + w), 1);
  }
  std::string prefix;
  for (const std::string& token : readingTokens()) {
    prefix += token;
    learning->addWord(prefix, prefix + "!", 3);
  }
  return learning;
}

struct Fixture {
  boost::shared_ptr<TSkkDictionary> skk = boost::make_shared<TSkkDictionary>();
  boost::shared_ptr<TLearningDictionary> learning = makeLearning();
  std::vector<std::string> tokens = readingTokens();
  bool loaded = false;

  Fixture() { loaded = skk->loadFile(dictionaryPath) && skk->readingCount() > 100000; }

  boost::shared_ptr<TAppropriateWord> composition() const {
    auto word = boost::make_shared<TAppropriateWord>();
    word->addChild(learning);
    word->addChild(skk);
    return word;
  }
};

const Fixture& fixture() {
  static const Fixture shared;
  return shared;
}

// Every token of the reading, one after the other; the counter gives the mean per addToken.
void BM_TypeLongReading(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.loaded) return state.SkipWithError(("cannot read " + dictionaryPath).c_str());
  auto word = f.composition();
  for (auto _ : state) {
    word->clear();
    for (const std::string& token : f.tokens) word->addToken(token);
    benchmark::DoNotOptimize(word->headword());
  }
  state.counters["per_addToken"] =
      benchmark::Counter(static_cast<double>(state.iterations() * f.tokens.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["candidates"] = static_cast<double>([&] {
    std::size_t n = 0;
    while (!word->wordText(static_cast<int>(n)).empty()) ++n;
    return n;
  }());
}
BENCHMARK(BM_TypeLongReading)->Unit(benchmark::kMicrosecond);

// The last (longest) token only: the composition before it is rebuilt outside the timing.
void BM_AddLastToken(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.loaded) return state.SkipWithError(("cannot read " + dictionaryPath).c_str());
  auto word = f.composition();
  for (auto _ : state) {
    state.PauseTiming();
    word->clear();
    for (std::size_t i = 0; i + 1 < f.tokens.size(); ++i) word->addToken(f.tokens[i]);
    state.ResumeTiming();
    word->addToken(f.tokens.back());
  }
}
BENCHMARK(BM_AddLastToken)->Unit(benchmark::kMicrosecond);

// A short, very common reading: the longest candidate lists of the dictionary.
void BM_AddTokenCommonReading(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.loaded) return state.SkipWithError(("cannot read " + dictionaryPath).c_str());
  auto word = f.composition();
  const std::vector<std::string> tokens = TSjisCharSeparator::split(utf8ToCp932("こう").value());
  for (auto _ : state) {
    word->clear();
    for (const std::string& token : tokens) word->addToken(token);
  }
  state.counters["per_addToken"] =
      benchmark::Counter(static_cast<double>(state.iterations() * tokens.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddTokenCommonReading)->Unit(benchmark::kMicrosecond);

// What one key of the long reading costs with the status window open: the token, then the
// first ten choices for the labels; and the same with every choice asked for once.
void typeAndChoose(benchmark::State& state, int choices) {
  const Fixture& f = fixture();
  if (!f.loaded) return state.SkipWithError(("cannot read " + dictionaryPath).c_str());
  auto word = f.composition();
  for (auto _ : state) {
    word->clear();
    for (const std::string& token : f.tokens) {
      word->addToken(token);
      for (int i = 0; i < choices && !word->wordText(i).empty(); ++i) {
      }
    }
  }
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(state.iterations() * f.tokens.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_TypeShowingTenChoices(benchmark::State& state) { typeAndChoose(state, 10); }
void BM_TypeShowingEveryChoice(benchmark::State& state) { typeAndChoose(state, 1 << 30); }
BENCHMARK(BM_TypeShowingTenChoices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeShowingEveryChoice)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dictionary") == 0 && i + 1 < argc) {
      dictionaryPath = argv[++i];
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
