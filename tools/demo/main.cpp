// tsumiki-demo DICTIONARY SCREENSHOT: the program at work on a private X server. It starts
// tsumikifude with the sample configuration, types a Japanese sentence through a second
// keyboard as a person would (kana keys, the conversion key, candidate keys), prints what the
// receiving window got, saves a picture of the status window while it shows candidates, and
// ends the program. Every wait has a deadline; the exit status says whether all went well.
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/app/app_testing.h"
#include "tests/support/x11_testing.h"

namespace {

using namespace AppTesting;
using namespace Tsumiki::Testing;

constexpr int kShift = 0x10, kSpace = 0x20, kReturn = 0x0D, kKana = 0x14;

struct Step {
  const char* says;       // what the step types, for the transcript
  std::vector<int> keys;  // VK codes; a negative code is typed with Shift held
  int ender;              // the key that ends the step
  const char* expected;   // what the receiver has after it
  bool picture;           // the status window is photographed before `ender`
};

void typeKey(HarnessKeyboard& keyboard, int vk) {
  if (vk < 0) {
    keyboard.press(kShift);
    keyboard.tap(-vk);
    keyboard.release(kShift);
  } else {
    keyboard.tap(vk);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);  // the transcript as it happens, also into a pipe
  if (argc != 3) {
    std::fprintf(stderr, "usage: tsumiki-demo DICTIONARY SCREENSHOT\n");
    return 2;
  }
  const std::string dictionary = std::filesystem::absolute(argv[1]).string();
  const std::string screenshot = std::filesystem::absolute(argv[2]).string();
  if (!std::filesystem::exists(dictionary)) {
    std::fprintf(stderr, "tsumiki-demo: %s: no such dictionary\n", dictionary.c_str());
    return 1;
  }
  try {
    XvfbServer xvfb;
    AppTesting::ScratchDirectory home;
    // The sample as it is, with its files in the scratch home, so the demonstration never
    // teaches the user's own learning dictionary.
    writeFile(home.file(".tsumikifude"),
              sampleConfiguration(dictionary, home.file("learning.txt")));
    Display* display = XOpenDisplay(xvfb.displayName().c_str());
    HarnessKeyboard keyboard(xvfb.displayName());
    ReceiverClient receiver(xvfb.displayName());
    receiver.focus();
    keyboard.followCoreFocus();

    std::printf("Starting tsumikifude on a private X server %s\n", xvfb.displayName().c_str());
    ProgramRun program(programPath(), home.path(), xvfb.displayName());
    Window frame = None;
    if (!waitUntil([&] { return (frame = findWindow(display, program.pid(), "つみきふで")); },
                   30s)) {
      std::fprintf(stderr, "tsumiki-demo: the program did not start: %s\n",
                   program.errorOutput().c_str());
      return 1;
    }
    // Keys before the configuration is read are ignored: press the kana key until the status
    // window shows itself (the sample shows it in kana mode).
    bool kana = false;
    for (int attempt = 0; attempt < 40 && !kana && program.running(); ++attempt) {
      keyboard.tap(kKana);
      kana = waitUntil([&] { return isViewable(display, frame); }, 500ms);
    }
    if (!kana) {
      std::fprintf(stderr, "tsumiki-demo: the kana key had no effect: %s\n",
                   program.errorOutput().c_str());
      return 1;
    }
    std::printf("Caps Lock: kana mode on, the status window shows itself\n");

    const Step steps[] = {
        {"きょう, Space, A (first candidate)", {0x47, -0x39, 0x34, kSpace}, 0x41, "今日", false},
        {"は, Return (as typed)", {0x46}, kReturn, "今日は", false},
        {"かんし゛, Space, A", {0x54, 0x59, 0x44, 0xC0, kSpace}, 0x41, "今日は漢字", true},
        {"Shift+0 (を), Return", {-0x30}, kReturn, "今日は漢字を", false},
        {"にゅうりょく, Space, A",
         {0x49, -0x38, 0x34, 0x4C, -0x39, 0x48, kSpace},
         0x41,
         "今日は漢字を入力",
         false},
        {"します, Shift+. (。), Return",
         {0x44, 0x4A, 0x52, -0xBE},
         kReturn,
         "今日は漢字を入力します。",
         false},
    };
    bool typed = true;
    for (const Step& step : steps) {
      std::vector<unsigned long> before = windowPixels(display, frame);
      for (int vk : step.keys) typeKey(keyboard, vk);
      if (step.picture) {
        // The labels change once the last key is handled; then let the window settle.
        waitUntil([&] { return windowPixels(display, frame) != before; }, 3s);
        std::this_thread::sleep_for(300ms);
        const std::string command = "import -display " + xvfb.displayName() + " -window " +
                                    std::to_string(frame) + " '" + screenshot + "'";
        if (std::system(command.c_str()) == 0)
          std::printf("  screenshot of the candidates: %s\n", screenshot.c_str());
        else
          std::fprintf(stderr, "tsumiki-demo: the screenshot failed (is imagemagick there?)\n");
      }
      typeKey(keyboard, step.ender);
      const bool arrived = waitUntil([&] { return receiver.text() == step.expected; }, 10s);
      std::printf("  %s\n      the window has: %s\n", step.says, receiver.text().c_str());
      if (!arrived) std::fprintf(stderr, "tsumiki-demo: expected %s\n", step.expected);
      typed = typed && arrived;
    }

    program.signal(SIGTERM);  // the same end as the menu's "E&xit"
    const std::optional<int> status = program.waitForExit(10s);
    std::printf("The receiving window got: %s\n", receiver.text().c_str());
    std::printf("tsumikifude ended %s\n",
                status ? (*status == 0 ? "cleanly" : "with an error") : "not at all");
    if (!status) program.signal(SIGKILL);
    XCloseDisplay(display);
    return typed && status == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tsumiki-demo: %s\n", error.what());
    return 1;
  }
}
