/* InputPilot for Windows (InputPilot.dll): switches the input method (IME) of the foreground
 * window on or off, sets its conversion mode and sets its composition string. A hook run after
 * every window procedure of the desktop (WH_CALLWNDPROCRET) loads the library into every
 * process with windows; the exports send one of two registered messages to the foreground
 * window, and the hook, in the thread of that window, makes the IMM32 calls there.
 *
 * Call the exports from one thread of the program (its GUI thread). None reports whether the
 * application acted on a request; a request to a window whose thread does not take messages
 * waits for it. */
#ifndef INPUTPILOT_WIN32_INPUTPILOT_H
#define INPUTPILOT_WIN32_INPUTPILOT_H

#include <windows.h>

#include <stdbool.h>

#ifdef INPUTPILOT_BUILDING
#define INPUTPILOT_API __declspec(dllexport)
#else
#define INPUTPILOT_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Installs the hook for `window` (the program's main window). False when another install is in
 * place (in this process or another one whose window still exists) or the hook cannot be set:
 * one copy of the program per session. */
INPUTPILOT_API bool InstallInputPilot(HWND window);
/* Removes the hook. Always true. */
INPUTPILOT_API bool UninstallInputPilot(void);

/* Open or close the foreground window's IME; set its conversion mode to full-width
 * alphanumeric or to full-width hiragana (the open state stays). Always true. */
INPUTPILOT_API bool SetCurrentWindowImeOn(void);
INPUTPILOT_API bool SetCurrentWindowImeOff(void);
INPUTPILOT_API bool SetCurrentWindowImeAlphaNum(void);
INPUTPILOT_API bool SetCurrentWindowImeNative(void);

/* Sets the composition of the foreground window's IME to each character of the NUL-terminated
 * Shift_JIS `text` in turn (only read, never kept); a trailing lone lead byte is dropped.
 * Always true. */
INPUTPILOT_API bool InputIme(const char* text);

#ifdef __cplusplus
}
#endif

#endif
