// What the program's tests share: a scratch home with the sample configuration pointed at a
// small dictionary, the program run as a child process, and looks at its X windows.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace Tsumiki::Testing {
class ChildProcess;
}

namespace AppTesting {

using namespace std::chrono_literals;

// A fresh directory under /tmp, removed with everything in it (read-only folders a test made
// included); throws when it cannot be made.
class ScratchDirectory : public Tsumiki::Testing::ScratchDirectory {
 public:
  ScratchDirectory();
  std::string file(const std::string& name) const { return at(name); }
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);  // "" when missing
// UTF-8 to Shift_JIS; throws when a character has no Shift_JIS form.
std::string sjis(const std::string& utf8);

// A small SKK dictionary (Shift_JIS): かんじ 漢字 幹事, きょう 今日 京, か 蚊.
std::string smallDictionary();
// The repository's sample/tsumikifude.xml with its "href" values made absolute paths to
// `dictionary` (a Shift_JIS file; Debian's SKK-JISYO.L, which the sample names, stays as it
// is) and `learning`.
std::string sampleConfiguration(const std::string& dictionary, const std::string& learning);
// The learning file in UTF-8 (it is written in Shift_JIS).
std::string learningText(const std::string& path);

// build/bin/tsumikifude started with HOME=`home` on `display` in LC_ALL=C.UTF-8; stderr goes
// to a file. `environment` ("NAME=value") is added, a name given there replacing the default;
// `arguments` follow the program's name.
class ProgramRun {
 public:
  ProgramRun(const std::string& program, const std::string& home, const std::string& display,
             const std::vector<std::string>& environment = {},
             const std::vector<std::string>& arguments = {});
  ~ProgramRun();  // kills the program if it still runs
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  pid_t pid() const;
  bool running();
  // The exit status once the program ended within `timeout`; nothing if it still runs.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = 10s);
  void signal(int number);
  std::string errorOutput() const { return readFile(errorFile); }

 private:
  std::string errorFile;
  std::unique_ptr<Tsumiki::Testing::ChildProcess> process;
};

// The top-level window of process `pid` titled `title` (UTF-8); None when there is none.
Window findWindow(Display* display, pid_t pid, const std::string& title);
bool isViewable(Display* display, Window window);
// The viewable top-level windows that ask the window manager to leave them alone (menus).
std::vector<Window> popupWindows(Display* display);
// The window's pixels, to compare two moments of the same window.
std::vector<unsigned long> windowPixels(Display* display, Window window);
// Keys and buttons of the core devices (never grabbed by the hook): what a person does with
// the tool's own windows.
void coreKey(Display* display, KeySym keysym);
void coreClick(Display* display, int x, int y, unsigned button);
// Whether another client holds the core keyboard grabbed now (an open menu does, once it takes
// keys). It asks by trying a grab of its own, which a client grabbing at that very moment finds
// taken: poll it slowly (waitForMenuGrab).
bool keyboardGrabbedByOthers(Display* display);
// Waits (up to 5 s) until an opened menu holds the keyboard. A menu grabs right after it maps,
// so the first question comes only after a pause, and later ones 50 ms apart: asking in a
// tight loop kept the keyboard grabbed often enough that the menu's own grab now and then found
// it taken and the menu opened with no keys.
bool waitForMenuGrab(Display* display);
// The virtual keycodes of the core keyboard that are down now.
bool isKeyDown(Display* display, KeySym keysym);
// The program that is tested (build/bin/tsumikifude).
std::string programPath();
std::string repositoryPath();

}  // namespace AppTesting
