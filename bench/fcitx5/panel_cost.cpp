// fcitx5-panel-cost: the addon's own work per key event, without fcitx5 or a client: handleKey
// alone, and handleKey followed by the input panel's refresh (headword, the 44 key labels'
// guide words, status line), as the addon does after every press and release. The keys type
// the reading かんじ and commit 漢字 with Space in the latency bench's kana configuration.
// The median of the repetitions, per key event, is the figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

#include "fcitx5/panel_view.h"
#include "host/engine_host.h"
#include "items/item.h"
#include "platform/recording_desktop.h"
#include "tests/fcitx5/addon_fixture.h"

namespace {

using namespace Tsumiki;

constexpr int kF2 = 0x71;
constexpr int kWord[] = {0x4B, 0x4E, 0x4A, 0x20};  // K N J Space

struct Engine {
  Testing::DictionaryFolder dictionaries;
  RecordingDesktop desktop;
  EngineHost host;
  PanelView panel;

  Engine() {
    setCurrentDesktop(&desktop);
    const std::string configuration = dictionaries.path() + "/bench.xml";
    std::ofstream(configuration, std::ios::binary) << Testing::kanaConfiguration(dictionaries);
    host.load(configuration);
    host.handleKey(kF2, Down);
    host.handleKey(kF2, Up);
  }
  ~Engine() {
    host.release();
    setCurrentDesktop(nullptr);
  }
};

template <bool withPanel>
void keyEvents(benchmark::State& state) {
  Engine engine;
  if (!engine.host.loaded()) {
    state.SkipWithError("the configuration did not load");
    return;
  }
  for (auto _ : state) {
    for (int vk : kWord)
      for (KeyKind kind : {Down, Up}) {
        engine.host.handleKey(vk, kind);
        if (withPanel)
          benchmark::DoNotOptimize(
              engine.panel.refresh(engine.host.status(StatusSnapshot::Guides::WithChoices), true));
      }
    engine.desktop.clear();
  }
  state.SetItemsProcessed(state.iterations() * 2 * std::size(kWord));
}

BENCHMARK_TEMPLATE(keyEvents, false)->Name("HandleKey")->Repetitions(9)->ReportAggregatesOnly();
BENCHMARK_TEMPLATE(keyEvents, true)
    ->Name("HandleKeyAndPanel")
    ->Repetitions(9)
    ->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
