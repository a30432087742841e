// The keyboard guard's hook, in a process of its own: its X connection, its grabs, the keys it
// posts to the program's window, and what it does when the program stops answering or ends.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "keywarden/handover.h"
#include "keywarden/pending_keys.h"
#include "keywarden/watchdog.h"
#include "platform/x11/keymap.h"

namespace Keywarden {

class Hook {
 public:
  struct Program {
    Window window = None;
    pid_t pid = 0;
    Handover* handover = nullptr;  // shared with the program
    long lastSerial = 0;           // serials go on from here
    int keyChannel = -1;           // the messages' socket; -1: ClientMessages to the window
  };
  // Opens $DISPLAY, checks the window, grabs every keyboard but the core XTEST one. Nothing
  // (and no grab left) when any of that fails, with a one-line reason.
  static std::unique_ptr<Hook> install(const Program& program, std::string& reason);
  ~Hook();  // closes the connection; the server drops what is still grabbed
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;

  Atom message() const { return keyMessage; }

  enum class End { Uninstalled, ProgramGone, WindowGone };
  // Serves until the program asks to uninstall (a byte other than kPing on `control`, which
  // is answered in kind), ends (`control` or the
  // pidfd `programFd` tell), or its window is destroyed. Before it returns, every key not
  // handled has been given back, every key the program holds on the server is released, and
  // no keyboard is grabbed.
  End run(int control, int programFd);

 private:
  Hook() = default;
  // Grabs the keyboards not grabbed yet; false when one is grabbed by another client. A
  // keyboard with a key down is left alone until its keys are all up (`waiting`): grabbed
  // now, the key's press would have gone to the application and its release to us.
  bool grabAll();
  std::vector<int> keysDown(int device);
  void ungrabAll();
  // Reports the keys we reported pressed as released (their real release will not come to
  // us), those of the program's: pressed before serial `givenBackFrom`.
  void reportReleased(int device, long givenBackFrom = kNoSerial);
  int findExcludedKeyboard();
  void readEvents();
  void handleInput(XGenericEventCookie& cookie);
  void handleMapping(int first, int count);
  void post(int vk, bool up);
  void checkProgram();
  bool programStopped() const;
  // The program does not answer: keys it has not taken go back to the applications in the
  // order typed, the keys it holds come up, and the keyboards are let go until it answers.
  // `tellProgram`: the keys it saw go down are reported up; `probe`: a probe follows.
  void giveBack(bool tellProgram, bool probe);
  // Keycodes down on the core XTEST keyboard: the program's own keystrokes, held.
  std::vector<int> toolKeysDown();
  // Releases them, and again for keystrokes of the program's that were still on the way
  // (a killed program's last requests reach the server after its death is seen).
  void releaseToolKeys(bool untilQuiet);
  void type(int keycode, bool up);
  void finish(bool tellProgram);
  // The root window holds a mark of the program served ("HOST PID START"), from the grab to
  // the guard's orderly end. A mark that names a program that is gone tells a later guard
  // that program and guard ended together: nobody released the keys that program held, so
  // whatever is down on the core XTEST keyboard is released.
  std::string runMark() const;
  void releaseKeysOfADeadRun();
  void setRunMark(bool on);

  Display* display = nullptr;
  Program program;
  Atom keyMessage = None;
  Atom runMarkAtom = None;
  int inputOpcode = 0;
  int xkbEventBase = -1;
  int excluded = 0;  // the core master's XTEST keyboard
  std::set<int> grabbed;
  bool waiting = false;  // a keyboard is left ungrabbed until its keys are up
  struct Reported {
    int vk;
    long serial;  // of the press
  };
  static constexpr long kNoSerial = 1L << 62;
  std::map<std::pair<int, int>, Reported> reportedDown;  // by (device, keycode)
  bool released = false;                                 // keys given back: the program is stuck
  bool targetGone = false;                               // the window was destroyed
  Tsumiki::Keymap keymap;
  std::set<int> spare;  // keycodes that were spare at the last full load
  long serial = 0;
  Watchdog watchdog;
  PendingKeys pending;
};

}  // namespace Keywarden
