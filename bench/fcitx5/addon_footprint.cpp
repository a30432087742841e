// fcitx5-addon-footprint [STARTS]: what the addon costs fcitx5 beside its peers, in one run:
// plain fcitx5, fcitx5 with the addon holding the sample configuration and SKK-JISYO.L, and
// fcitx5 with fcitx5-skk (Debian's fcitx5-skk, reading the same dictionary) when installed.
// Each is started STARTS times (the first start of the addon builds its dictionary cache, the
// later ones map it), and after a conversion typed in each:
//   - memory: RssAnon and VmRSS of fcitx5 from /proc/PID/status, less plain fcitx5's;
//   - start-up: how long loading the addon held fcitx5 up, from fcitx5's own log (its line
//     before "Loaded addon tsumikifude" to that line), against the keyboard addon's (fcitx5
//     loads fcitx5-skk only when its input method is first used);
//   - the shared libraries fcitx5 has mapped.
// Prints figures only.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/fcitx5/sample_configuration.h"
#include "tests/fcitx5/addon_fixture.h"

using namespace Tsumiki;
using namespace Tsumiki::Testing;
using namespace Tsumiki::Fcitx5Testing;
using Tsumiki::Fcitx5Bench::sampleConfiguration;

namespace {

struct Footprint {
  long anonKb = -1;
  long rssKb = -1;
  size_t libraries = 0;
  double loadMs = -1;      // the addon's own line before "Loaded addon" to it
  double keyboardMs = -1;  // the same for the keyboard addon
};

long statusField(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
  return -1;
}

size_t sharedLibraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> files;
  std::string line;
  while (std::getline(maps, line)) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string file = line.substr(slash);
    if (file.find(".so") != std::string::npos) files.insert(file);
  }
  return files.size();
}

// The time of a fcitx5 log line ("I2027-01-02 15:30:00.123456 file.cpp:12] ..."), seconds in
// the day; negative when the line has none.
double lineTime(const std::string& line) {
  int hour, minute;
  double second;
  if (line.size() < 12 || std::sscanf(line.c_str() + 12, "%d:%d:%lf", &hour, &minute, &second) != 3)
    return -1;
  return hour * 3600.0 + minute * 60.0 + second;
}

// From the log of the last start only: the gap between the line before "Loaded addon NAME"
// and that line, in ms.
double loadGap(const std::string& log, const std::string& name) {
  std::istringstream lines(log.substr(log.rfind("--- fcitx5 started again") == std::string::npos
                                          ? 0
                                          : log.rfind("--- fcitx5 started again")));
  std::string line, before;
  while (std::getline(lines, line)) {
    const size_t at = line.find("Loaded addon " + name);
    if (at != std::string::npos && line.size() == at + 13 + name.size()) {
      const double from = lineTime(before), to = lineTime(line);
      return from >= 0 && to >= 0 ? (to - from) * 1000 : -1;
    }
    if (lineTime(line) >= 0) before = line;
  }
  return -1;
}

// Types `keys` into a fresh field and waits for the field to change, then takes the figures.
Footprint measure(Fcitx5Desktop& desktop, const std::string& name,
                  const std::vector<std::string>& keys) {
  auto field = desktop.openField("gtk3");
  for (const std::string& key : keys) desktop.keyboard().tap(key);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (field->text().empty() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (field->text().empty()) std::printf("  (%s: the keys typed nothing)\n", name.c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Footprint figures;
  const pid_t pid = desktop.fcitx5Pid();
  figures.anonKb = statusField(pid, "RssAnon");
  figures.rssKb = statusField(pid, "VmRSS");
  figures.libraries = sharedLibraries(pid);
  const std::string log = desktop.fcitx5Log();
  if (!name.empty()) figures.loadMs = loadGap(log, name);
  figures.keyboardMs = loadGap(log, "keyboard");
  return figures;
}

double mb(long kb) { return static_cast<double>(kb) / 1024.0; }

void row(const char* label, const Footprint& figures, const Footprint& plain) {
  std::printf("  %-26s RssAnon %+6.1f MB  VmRSS %+6.1f MB  libraries %3zu (%+3d)", label,
              mb(figures.anonKb - plain.anonKb), mb(figures.rssKb - plain.rssKb), figures.libraries,
              int(figures.libraries) - int(plain.libraries));
  if (figures.loadMs >= 0)
    std::printf("  load %5.1f ms (keyboard addon %4.1f ms)", figures.loadMs, figures.keyboardMs);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int starts = argc > 1 ? std::atoi(argv[1]) : 5;
  if (starts <= 0) {
    std::fprintf(stderr, "usage: fcitx5-addon-footprint [STARTS]\n");
    return 2;
  }
  const bool haveSkk = std::ifstream("/usr/lib/x86_64-linux-gnu/fcitx5/skk.so").good();
  DictionaryFolder dictionaries;
  DesktopOptions plainOptions;
  Fcitx5Desktop plain(plainOptions);
  Fcitx5Desktop addon(addonOptions(DesktopKind::X11, sampleConfiguration(dictionaries)));
  std::unique_ptr<Fcitx5Desktop> skk;
  if (haveSkk) {
    DesktopOptions skkOptions;
    skkOptions.inputMethods = {"skk"};
    skkOptions.defaultInputMethod = "skk";
    skk = std::make_unique<Fcitx5Desktop>(skkOptions);
  }
  std::printf("fcitx5's memory after a conversion, over plain fcitx5's, %d starts each\n", starts);
  std::vector<double> addonAnon, skkAnon, addonLoad, keyboardLoad;
  for (int start = 0; start < starts; ++start) {
    if (start > 0) {
      for (Fcitx5Desktop* desktop : {&plain, &addon, skk.get()}) {
        if (!desktop) continue;
        desktop->stopFcitx5();
        desktop->startFcitx5();
      }
    }
    std::printf("start %d%s\n", start + 1, start == 0 ? " (no dictionary cache yet)" : "");
    const Footprint alone = measure(plain, "", {"a"});
    // The sample: Caps Lock is the kana mode, T is か, Space opens the candidates, A types the
    // first.
    const Footprint withAddon = measure(addon, "tsumikifude", {"Caps_Lock", "t", "space", "a"});
    if (addon.fcitx5Log().find("tsumikifude: configuration ") == std::string::npos)
      std::printf("  the sample configuration did not load:\n%s\n", addon.fcitx5Log().c_str());
    std::printf("  %-26s RssAnon %6.1f MB  VmRSS %6.1f MB  libraries %3zu\n", "plain fcitx5",
                mb(alone.anonKb), mb(alone.rssKb), alone.libraries);
    row("addon + sample", withAddon, alone);
    addonAnon.push_back(mb(withAddon.anonKb - alone.anonKb));
    addonLoad.push_back(withAddon.loadMs);
    keyboardLoad.push_back(withAddon.keyboardMs);
    if (skk) {
      // Shift+K starts a reading: ▽かんじ, Space converts, Return commits.
      // fcitx5 loads it when its input method is first used, not at its start.
      const Footprint withSkk = measure(*skk, "", {"K", "a", "n", "j", "i", "space", "Return"});
      row("fcitx5-skk", withSkk, alone);
      skkAnon.push_back(mb(withSkk.anonKb - alone.anonKb));
    }
  }
  auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  };
  // The later starts are the usual case: the first one built the cache.
  std::vector<double> warmAnon(addonAnon.begin() + (starts > 1), addonAnon.end());
  std::vector<double> warmLoad(addonLoad.begin() + (starts > 1), addonLoad.end());
  std::printf("addon, median of the starts with a cache: RssAnon %+.1f MB (goal: at most +5 MB)",
              median(warmAnon));
  std::printf(", start-up %.1f ms (goal: at most 10 ms), %.1fx the keyboard addon's\n",
              median(warmLoad), median(warmLoad) / std::max(0.01, median(keyboardLoad)));
  if (skk)
    std::printf("fcitx5-skk: RssAnon %+.1f MB (the addon's: %.1fx that), loaded at its first use\n",
                median(skkAnon), median(warmAnon) / std::max(0.01, median(skkAnon)));
  else
    std::printf("fcitx5-skk is not installed (Debian package fcitx5-skk): no peer figures\n");
  return 0;
}
