// fcitx5-addon-latency [ROUNDS]: key → field change through plain fcitx5 (keyboard-us, no
// addon) and through the addon in the same run, on X11 and Wayland: a letter the tables pass
// through, and a word committed by a key. Both desktops run at once and take turns, ten rounds
// at a time, so both see the same load of the machine. Then fcitx5's memory with and without
// the addon holding the sample configuration and SKK-JISYO.L. Prints figures only.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/fcitx5/key_latency.h"
#include "tests/fcitx5/addon_fixture.h"

using namespace Tsumiki;
using namespace Tsumiki::Testing;
using namespace Tsumiki::Fcitx5Testing;
using Fcitx5Bench::LatencyFigures;

namespace {

void add(LatencyFigures& all, const LatencyFigures& more) {
  all.ms.insert(all.ms.end(), more.ms.begin(), more.ms.end());
  all.lost += more.lost;
}

void compare(const std::string& label, const LatencyFigures& plain, const LatencyFigures& addon) {
  Fcitx5Bench::print(label + ", plain fcitx5", plain);
  Fcitx5Bench::print(label + ", addon", addon);
  if (!plain.ms.empty() && !addon.ms.empty())
    std::printf("%-46s median %+6.1f %%  p99 %+6.1f %%\n", (label + ", addon over plain").c_str(),
                100.0 * (addon.median() - plain.median()) / plain.median(),
                100.0 * (addon.p99() - plain.p99()) / plain.p99());
}

long rssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The sample, learning into `folder` instead of the build tree.
std::string sampleConfiguration(const DictionaryFolder& folder) {
  std::ifstream file(SOURCE_DIR "/sample/tsumikifude.xml", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  std::string sample = text.str();
  const std::string learning = "href=\"tsumikifude-learning.txt\"";
  if (std::size_t at = sample.find(learning); at != std::string::npos)
    sample.replace(at, learning.size(), "href=\"" + folder.learningFile() + "\"");
  return sample;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: fcitx5-addon-latency [ROUNDS]\n");
    return 2;
  }
  struct Path {
    DesktopKind kind;
    const char* field;
    const char* label;
  };
  const Path paths[] = {{DesktopKind::X11, "gtk3", "x11 gtk3 (fcitx module)"},
                        {DesktopKind::Wayland, "gtk3-text-input", "wayland gtk3 (text-input-v3)"}};
  std::printf("key down -> field text change, %d rounds each\n", rounds);
  for (const Path& path : paths) {
    DesktopOptions plainOptions;
    plainOptions.kind = path.kind;
    Fcitx5Desktop plain(plainOptions);
    DictionaryFolder dictionaries;
    Fcitx5Desktop addon(addonOptions(path.kind, kanaConfiguration(dictionaries)));
    auto plainField = plain.openField(path.field);
    auto addonField = addon.openField(path.field);
    LatencyFigures plainLetter, addonLetter, addonWord;
    for (int done = 0; done < rounds; done += 10) {
      const int now = std::min(10, rounds - done);
      add(plainLetter, Fcitx5Bench::measure(plain, *plainField, now, Fcitx5Bench::tapRound("a")));
      add(addonLetter, Fcitx5Bench::measure(addon, *addonField, now, Fcitx5Bench::tapRound("a")));
    }
    // F2 to kana; the reading first, then the key that commits its first candidate.
    addon.keyboard().tap("F2");
    addonWord = Fcitx5Bench::measure(addon, *addonField, rounds, [&](TestKeyboard& keys) {
      keys.type("knj");
      addonField->waitForPreedit("かんじ");
      return keys.tap("space");
    });
    compare(std::string(path.label) + ", letter", plainLetter, addonLetter);
    // Plain keyboard-us has no conversion: a committed word is set against its letter.
    compare(std::string(path.label) + ", word", plainLetter, addonWord);
  }

  long alone = 0, withAddon = 0;
  {
    Fcitx5Desktop desktop;
    auto field = desktop.openField("gtk3");
    alone = rssKb(desktop.fcitx5Pid());
  }
  {
    DictionaryFolder dictionaries;
    Fcitx5Desktop desktop(addonOptions(DesktopKind::X11, sampleConfiguration(dictionaries)));
    auto field = desktop.openField("gtk3");
    desktop.keyboard().type("a");
    field->waitForText("a");
    withAddon = rssKb(desktop.fcitx5Pid());
    if (desktop.fcitx5Log().find("tsumikifude: configuration ") == std::string::npos)
      std::printf("the sample configuration did not load:\n%s\n", desktop.fcitx5Log().c_str());
  }
  std::printf(
      "memory: fcitx5 alone %ld kB; with the addon, the sample configuration and "
      "SKK-JISYO.L %ld kB: %+.1f MB (goal: under 48 MB more)\n",
      alone, withAddon, static_cast<double>(withAddon - alone) / 1024.0);
  return 0;
}
