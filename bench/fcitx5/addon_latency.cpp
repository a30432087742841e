// fcitx5-addon-latency [ROUNDS]: key → field change through plain fcitx5 and through the addon
// in the same run, on X11 and Wayland, each row set against the plain fcitx5 event that makes
// the same change in the field:
//   letter           a letter the tables pass through; plain: keyboard-us
//   word as typed    かんじ in the preedit, Return commits it as it stands; plain: anthy
//   converted word   かんじ in the preedit, Space commits 漢字 (anthy: Space converts, Return
//                    commits its first candidate)
// A word is a commit that also empties the preedit and makes the field lay out CJK text, a
// different client event from a letter. All desktops run at once and take turns, ten rounds at
// a time, so they see the same load of the machine. Then fcitx5's memory with and without the
// addon holding the sample configuration and SKK-JISYO.L. Prints figures only.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "bench/fcitx5/key_latency.h"
#include "bench/fcitx5/sample_configuration.h"
#include "tests/fcitx5/addon_fixture.h"

using namespace Tsumiki;
using namespace Tsumiki::Testing;
using namespace Tsumiki::Fcitx5Testing;
using Fcitx5Bench::LatencyFigures;
using Tsumiki::Fcitx5Bench::sampleConfiguration;

namespace {

void add(LatencyFigures& all, const LatencyFigures& more) {
  all.ms.insert(all.ms.end(), more.ms.begin(), more.ms.end());
  all.lost += more.lost;
}

void compare(const std::string& label, const std::string& plainName, const LatencyFigures& plain,
             const LatencyFigures& addon) {
  Fcitx5Bench::print(label + ", " + plainName, plain);
  Fcitx5Bench::print(label + ", addon", addon);
  if (!plain.ms.empty() && !addon.ms.empty())
    std::printf("%-66s median %+6.1f %%  p99 %+6.1f %%\n", (label + ", addon over plain").c_str(),
                100.0 * (addon.median() - plain.median()) / plain.median(),
                100.0 * (addon.p99() - plain.p99()) / plain.p99());
}

// Waits (up to a second) until the preedit is no longer `text`: anthy has converted it.
void preeditLeaves(const Field& field, const std::string& text) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (field.preedit() == text && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// The field's last two characters (three bytes each in UTF-8): the word anthy committed last.
std::string lastWord(const std::string& text) {
  return text.size() > 6 ? text.substr(text.size() - 6) : text;
}

long rssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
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
    DesktopOptions anthyOptions = plainOptions;
    anthyOptions.inputMethods = {"anthy"};
    anthyOptions.defaultInputMethod = "anthy";
    Fcitx5Desktop anthy(anthyOptions);
    DictionaryFolder dictionaries;
    Fcitx5Desktop addon(addonOptions(path.kind, kanaConfiguration(dictionaries)));
    auto plainField = plain.openField(path.field);
    auto anthyField = anthy.openField(path.field);
    auto addonField = addon.openField(path.field);

    LatencyFigures plainLetter, addonLetter;
    for (int done = 0; done < rounds; done += 10) {
      const int now = std::min(10, rounds - done);
      add(plainLetter, Fcitx5Bench::measure(plain, *plainField, now, Fcitx5Bench::tapRound("a")));
      add(addonLetter, Fcitx5Bench::measure(addon, *addonField, now, Fcitx5Bench::tapRound("a")));
    }
    compare(std::string(path.label) + ", letter", "plain fcitx5", plainLetter, addonLetter);

    // The reading かんじ in the preedit, then the key whose commit is measured.
    auto reading = [](Field& field, const std::string& keys, const std::string& key) {
      return [&field, keys, key](TestKeyboard& keyboard) {
        keyboard.type(keys);
        field.waitForPreeditNow("かんじ");
        Fcitx5Bench::settle();
        return keyboard.tap(key);
      };
    };
    auto anthyConverted = [&](TestKeyboard& keyboard) {
      keyboard.type("kanji");
      anthyField->waitForPreeditNow("かんじ");
      keyboard.tap("space");
      preeditLeaves(*anthyField, "かんじ");
      Fcitx5Bench::settle();
      return keyboard.tap("Return");
    };
    addon.keyboard().tap("F2");  // kana
    LatencyFigures anthyTyped, addonTyped, anthyWord, addonWord;
    for (int done = 0; done < rounds; done += 10) {
      const int now = std::min(10, rounds - done);
      add(anthyTyped,
          Fcitx5Bench::measure(anthy, *anthyField, now, reading(*anthyField, "kanji", "Return")));
      add(addonTyped,
          Fcitx5Bench::measure(addon, *addonField, now, reading(*addonField, "knj", "Return")));
      add(anthyWord, Fcitx5Bench::measure(anthy, *anthyField, now, anthyConverted));
      add(addonWord,
          Fcitx5Bench::measure(addon, *addonField, now, reading(*addonField, "knj", "space")));
    }
    compare(std::string(path.label) + ", word as typed", "plain fcitx5 + anthy", anthyTyped,
            addonTyped);
    compare(std::string(path.label) + ", converted word", "plain fcitx5 + anthy", anthyWord,
            addonWord);
    // Against the letter, as a word's commit has no keyboard-us counterpart.
    if (!plainLetter.ms.empty() && !addonWord.ms.empty())
      std::printf("%-66s median %+6.1f %%\n",
                  (std::string(path.label) + ", converted word over plain letter").c_str(),
                  100.0 * (addonWord.median() - plainLetter.median()) / plainLetter.median());
    std::printf("%-66s %s\n", (std::string(path.label) + ", anthy converted to").c_str(),
                lastWord(anthyField->text()).c_str());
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
