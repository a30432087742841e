// The exports: the shared block's state machine and the dispatch of requests to the backend.
#include "inputpilot/inputpilot.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "inputpilot/ime_backend.h"
#include "inputpilot/shared_block.h"
#include "inputpilot/typing/kana_romaji.h"
#include "inputpilot/x_typist.h"

namespace InputPilot {
namespace {

struct Pilot {
  // Recursive: the program's X error handler uninstalls, and it may run inside an export, on
  // an error of this library's own connection. Timed: or on another thread, while the export's
  // thread is stopped for good in the same handler.
  std::recursive_timed_mutex lock;
  std::atomic<bool> installedHere{false};
  SharedBlock block;
  XTypist typist;
  std::unique_ptr<ImeBackend> backend;
  std::chrono::steady_clock::time_point lastSearch;
};

Pilot& pilot() {
  static Pilot* instance = new Pilot;  // never destroyed: the exit hook may still need it
  return *instance;
}

// At login the program may start before the framework does: while there is none, look again
// now and then, silently. A framework that went away is looked for again too.
ImeBackend* backendOf(Pilot& p) {
  if (p.backend && !p.backend->isConnected()) {
    // Its daemon ended or restarted elsewhere (IBus moves to a new address): look again now.
    p.backend.reset();
    p.lastSearch = {};
  }
  if (p.backend || !p.installedHere) return p.backend.get();
  auto now = std::chrono::steady_clock::now();
  if (now - p.lastSearch < std::chrono::seconds(5)) return nullptr;
  p.lastSearch = now;
  std::string why;
  p.backend = findImeBackend(why);
  return p.backend.get();
}

void warn(const std::string& line) { std::fprintf(stderr, "InputPilot: %s\n", line.c_str()); }

void uninstallLocked(Pilot& p) {
  if (!p.installedHere) return;
  p.installedHere = false;  // first: closing a lost display comes back here through the handler
  p.backend.reset();
  p.block.release();
  p.typist.close();
}

// The installing process removes its block when it ends without uninstalling.
__attribute__((destructor)) void uninstallAtExit() { ::UninstallInputPilot(); }

constexpr auto kKeysAhead = std::chrono::milliseconds(50);
// Only an ending program (its display lost) uninstalls on another thread during an export;
// waiting for an export that never returns would hang its exit.
constexpr auto kUninstallPatience = std::chrono::seconds(3);

// Engines take a key they have no romaji for as a byte of its keysym, so a character no key
// composes is typed while the input method is closed for a moment (closing commits the
// composition so far; nothing is lost, and the rest composes anew).
void typeInto(Pilot& p, const std::string& text) {
  if (!p.typist.isOpen() || text.empty()) return;
  ImeBackend* backend = backendOf(p);
  if (!backend || !backend->isComposing()) return;
  std::vector<char32_t> characters = decodeShiftJis(text);
  for (std::size_t i = 0; i < characters.size();) {
    if (const char* keys = romajiFor(characters[i])) {
      p.typist.typeAscii(keys);
      ++i;
    } else if (characters[i] >= 0x20 && characters[i] < 0x7F) {
      p.typist.typeAscii(std::string(1, static_cast<char>(characters[i])));
      ++i;
    } else if (!backend->closingCommits()) {
      p.typist.typeCharacter(characters[i]);
      ++i;
    } else {
      p.typist.finish();
      // The keys go to the application and from there to the framework, while the close goes
      // to the framework straight: give the keys a head start.
      if (i > 0) std::this_thread::sleep_for(kKeysAhead);
      backend->setOpen(false);
      for (; i < characters.size() && !romajiFor(characters[i]) &&
             !(characters[i] >= 0x20 && characters[i] < 0x7F);
           ++i)
        p.typist.typeCharacter(characters[i]);
      p.typist.finish();
      backend->setOpen(true);
    }
  }
  p.typist.finish();
}

}  // namespace
}  // namespace InputPilot

using namespace InputPilot;

extern "C" {

bool InstallInputPilot(unsigned long window) {
  Pilot& p = pilot();
  std::lock_guard<std::recursive_timed_mutex> guard(p.lock);
  if (p.installedHere) return false;
  std::string error;
  if (!p.block.open(error)) {
    warn(error);
    return false;
  }
  if (!p.block.claim()) {  // another live copy of the program has it
    p.block.close();
    return false;
  }
  std::string noDisplay;
  p.typist.open(noDisplay);
  std::string name = kSharedName;
  p.block.set(kStatusMessage, static_cast<std::uint32_t>(p.typist.atom(name + name)));
  p.block.set(kInputMessage, static_cast<std::uint32_t>(p.typist.atom(name)));
  p.block.set(kOwnerWindow, static_cast<std::uint32_t>(window));
  const char* display = std::getenv("DISPLAY");
  p.block.setDisplay(p.typist.isOpen() ? p.typist.displayName() : display ? display : "");
  p.block.set(kHook, 0);
  p.block.set(kInstalled, 0);
  std::string why;
  p.backend = findImeBackend(why);
  p.lastSearch = std::chrono::steady_clock::now();
  if (!p.backend)
    warn("IME control unavailable: " + why + (noDisplay.empty() ? "" : "; " + noDisplay));
  else if (!noDisplay.empty())
    warn("IME input unavailable: " + noDisplay);
  // The hook handle of the block: here the installing process.
  p.block.set(kHook, static_cast<std::uint32_t>(getpid()));
  p.block.set(kInstalled, 1);
  p.installedHere = true;
  return true;
}

bool UninstallInputPilot(void) {
  Pilot& p = pilot();
  std::unique_lock<std::recursive_timed_mutex> guard(p.lock, std::defer_lock);
  if (!guard.try_lock_for(kUninstallPatience)) {
    // An export never returns: the program is ending. The name at least must go.
    if (p.installedHere) p.block.unlinkName();
    return true;
  }
  uninstallLocked(p);
  return true;
}

static bool setStatus(bool open) {
  Pilot& p = pilot();
  std::lock_guard<std::recursive_timed_mutex> guard(p.lock);
  if (ImeBackend* backend = backendOf(p)) backend->setOpen(open);
  return true;
}

static bool setMode(ImeMode mode) {
  Pilot& p = pilot();
  std::lock_guard<std::recursive_timed_mutex> guard(p.lock);
  if (ImeBackend* backend = backendOf(p)) backend->setMode(mode);
  return true;
}

bool SetCurrentWindowImeOn(void) { return setStatus(true); }
bool SetCurrentWindowImeOff(void) { return setStatus(false); }
bool SetCurrentWindowImeAlphaNum(void) { return setMode(ImeMode::AlphaNumeric); }
bool SetCurrentWindowImeNative(void) { return setMode(ImeMode::Native); }

bool InputIme(const char* text) {
  if (!text) return true;
  Pilot& p = pilot();
  std::lock_guard<std::recursive_timed_mutex> guard(p.lock);
  typeInto(p, text);
  return true;
}

}  // extern "C"
