#include "bench/fcitx5/key_latency.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace Tsumiki::Fcitx5Bench {
namespace {

double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

}  // namespace

double LatencyFigures::median() const { return quantile(ms, 0.5); }
double LatencyFigures::p99() const { return quantile(ms, 0.99); }

LatencyFigures measure(Fcitx5Testing::Fcitx5Desktop& desktop, Fcitx5Testing::Field& field,
                       int rounds, const Round& round) {
  using namespace std::chrono_literals;
  LatencyFigures figures;
  for (int i = 0; i < rounds; ++i) {
    if (i % 50 == 0) field.clear();
    std::int64_t sent = round(desktop.keyboard());
    auto changed = field.waitForTextChange(sent, 1s);
    if (changed)
      figures.ms.push_back(static_cast<double>(*changed - sent) / 1e6);
    else
      ++figures.lost;
    // Let the release and whatever follows it pass before the next round.
    std::this_thread::sleep_for(5ms);
  }
  return figures;
}

void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(25)); }

Round tapRound(const std::string& key) {
  return [key](Fcitx5Testing::TestKeyboard& keys) { return keys.tap(key); };
}

void print(const std::string& label, const LatencyFigures& figures) {
  std::printf("%-66s median %6.2f ms  p99 %6.2f ms  (%zu rounds", label.c_str(), figures.median(),
              figures.p99(), figures.ms.size());
  if (figures.lost) std::printf(", %d lost", figures.lost);
  std::printf(")\n");
  std::fflush(stdout);
}

}  // namespace Tsumiki::Fcitx5Bench
