// One key event through the engine host followed by the status the main window shows (table id,
// headword, status digits, the 44 key labels), on a table of about 100 key events with
// "other" events and executeif conditions. Run: build/bin/engine_bench; the median of the
// repetitions is the figure per event.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/engine_host.h"
#include "items/item.h"
#include "platform/recording_desktop.h"

namespace {

using namespace Tsumiki;

std::string hex(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%x", code);
  return text;
}

// Every label key gets a key-down event; every second one a mode-dependent executeif pair,
// every third one a key-up event as well, plus any-key and "other" events.
std::string benchConfiguration() {
  std::string tables = "<configuration><table id=\"normal\">";
  int events = 0;
  int index = 0;
  for (int code : kKeyLabelCodes) {
    tables += "<keyevent code=\"" + hex(code) + "\" iskeyup=\"false\">";
    if (index % 2 == 0) {
      tables +=
          "<executeif><valuestatus name=\"0\" value=\"true\"/>"
          "<sendkey code=\"" +
          hex(code) +
          "\" shift=\"forcedown\" guideword=\"S\"/>"
          "</executeif><executeif><valuestatus name=\"0\" value=\"false\">"
          "<valuestatus name=\"1\" value=\"false\"/><valuestatus name=\"2\" value=\"true\"/>"
          "</valuestatus><sendkey code=\"" +
          hex(code) + "\" guideword=\"s\"/></executeif>";
    } else {
      tables += "<sendkey code=\"" + hex(code) + "\" iskeyup=\"false\" guideword=\"k\"/>";
    }
    tables += "</keyevent>";
    ++events;
    if (index % 3 == 0) {
      tables += "<keyevent code=\"" + hex(code) + "\" iskeyup=\"true\" dootherkey=\"true\"/>";
      ++events;
    }
    ++index;
  }
  tables +=
      "<keyevent code=\"1d\" iskeyup=\"false\"><setstatus>"
      "<valuestatus name=\"0\" value=\"true\"/></setstatus></keyevent>"
      "<keyevent code=\"1c\" iskeyup=\"false\"><setstatus>"
      "<valuestatus name=\"0\" value=\"false\"/></setstatus></keyevent>";
  events += 2;
  while (events < 96) {  // further keys outside the labels
    tables += "<keyevent code=\"" + hex(0x60 + events % 32) +
              "\" iskeyup=\"false\">"
              "<sendkey code=\"20\"/></keyevent>";
    ++events;
  }
  tables +=
      "<keyevent iskeyup=\"true\"><executeif><valuestatus name=\"3\" value=\"true\"/>"
      "<sendkey code=\"13\"/></executeif></keyevent>"
      "<keyevent code=\"other\" iskeyup=\"false\"><sendkey iskeyup=\"false\"/></keyevent>"
      "<keyevent code=\"other\" iskeyup=\"true\"><sendkey code=\"14\"/></keyevent>";
  events += 3;
  return tables + "</table></configuration>";
}

// The host reads a file, as every front end does.
std::string writeConfiguration() {
  char name[] = "/tmp/engine-bench-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return "";
  const std::string text = benchConfiguration();
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written ? name : "";
}

void KeyEventWithRefresh(benchmark::State& state) {
  RecordingDesktop desktop;
  ScopedDesktop installed(desktop);
  EngineHost host;
  const std::string path = writeConfiguration();
  const HostLoad load = host.load(path);
  std::remove(path.c_str());
  if (!load.error.empty()) {
    state.SkipWithError(load.error.c_str());
    return;
  }
  // Down and up of label keys, mode switches, and keys that only "other" handles.
  std::vector<std::pair<int, int>> events;
  for (int code : kKeyLabelCodes) {
    events.push_back({code, Down});
    events.push_back({code, Up});
  }
  events.push_back({0x1d, Down});
  events.push_back({0x1d, Up});
  events.push_back({0x70, Down});
  events.push_back({0x70, Up});
  std::size_t next = 0;
  for (auto _ : state) {
    const auto& [code, kind] = events[next];
    next = (next + 1) % events.size();
    host.handleKey(code, kind);
    benchmark::DoNotOptimize(host.status());
    desktop.clear();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(KeyEventWithRefresh)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
