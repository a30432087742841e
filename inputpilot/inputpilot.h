/* InputPilot: switches the input method of the focused application on or off, sets its
 * conversion mode and feeds characters into its composition, through the desktop's input
 * method framework (fcitx5 over D-Bus, IBus, or none), chosen by InstallInputPilot.
 *
 * All exports are for one thread of one process (the desktop program's GUI thread); they are
 * serialised internally. None reports whether the application acted on a request. */
#ifndef TSUMIKI_INPUTPILOT_H
#define TSUMIKI_INPUTPILOT_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

#define INPUTPILOT_EXPORT __attribute__((visibility("default")))

/* Takes the per-user shared block (a file of mode 0600 in $XDG_RUNTIME_DIR, see
 * block_place.h), registers the two message atoms, stores them with `window` (the caller's X
 * window id) and the display's name, and chooses the backend. False when
 * a live process (this one included) already has it installed, or the block cannot be
 * created, mapped or is not private to this user. Prints one line on stderr when IME control
 * is unavailable (no framework, no X display). */
INPUTPILOT_EXPORT bool InstallInputPilot(unsigned long window);
/* Clears and unlinks the block and drops the backend, when this process installed it; also
 * run at process exit. May be called from the program's X error handler, also inside an
 * export; waits at most 3 s for an export under way on another thread, and then only removes
 * the block's name. Always true. */
INPUTPILOT_EXPORT bool UninstallInputPilot(void);

/* Status requests for the focused input context; no effect before install. Always true.
 * On/Off open or close the input method; AlphaNum and Native set the Japanese engine's mode
 * to full-width alphanumeric or hiragana without changing open or closed. */
INPUTPILOT_EXPORT bool SetCurrentWindowImeOn(void);
INPUTPILOT_EXPORT bool SetCurrentWindowImeOff(void);
INPUTPILOT_EXPORT bool SetCurrentWindowImeAlphaNum(void);
INPUTPILOT_EXPORT bool SetCurrentWindowImeNative(void);

/* Feeds the NUL-terminated Shift_JIS `text` (only read, never kept) into the composition of
 * the open input method, character by character, by typing each kana's romaji (other
 * characters as they are) through XTest. Frameworks have no call that sets a composition
 * string, so consecutive characters join the composition rather than replace it. Nothing
 * happens while the input method is closed or no framework runs; a trailing lone lead byte
 * is dropped. Always true. */
INPUTPILOT_EXPORT bool InputIme(const char* text);

#ifdef __cplusplus
}
#endif

#endif
