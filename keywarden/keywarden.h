/* Keywarden: the desktop-wide keyboard hook. It grabs every keyboard of the X server except
 * the core XTEST keyboard (through which the tool's own keystrokes go), so keys reach no
 * application, and reports each press and release to one window as a ClientMessage:
 *   message_type = GetUniqueMessage(), format 32,
 *   data.l[0] = wParam: the virtual-key code in the low byte,
 *   data.l[1] = lParam: 0 for a press, 1 for a release,
 *   data.l[2] = the message's serial number (1, 2, ...), for KeywardenAcknowledge.
 * A held key is reported as repeated presses. The tool's own keystrokes are never reported.
 *
 * Never a dead keyboard: the window's handler must call KeywardenAcknowledge(serial) after it
 * has handled each key message. When a message stays unacknowledged for about 2 s, Keywarden
 * lets go of the keyboards, so keys reach applications directly; it grabs them again once
 * every message sent has been acknowledged. When the window is destroyed it lets go for good.
 * When the process dies, the X server drops the grabs by itself.
 *
 * Held keys: whoever saw a key go down sees it come up. A keyboard with a key down is not
 * grabbed (at install, when the window answers again, when it is plugged in) until all its
 * keys are up, so the application that got the press gets the release too. When Keywarden
 * lets go of the keyboards (stuck window, uninstall, a keyboard unplugged), every key it
 * reported pressed and not yet released is reported released first.
 *
 * Threads: Keywarden keeps its own X connection ($DISPLAY) and thread. Install and uninstall
 * from one thread; KeywardenAcknowledge may be called from any thread. */
#ifndef KEYWARDEN_KEYWARDEN_H
#define KEYWARDEN_KEYWARDEN_H

#define KEYWARDEN_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Starts reporting keys to X window `window`. Non-zero on success; 0 when a hook is installed
 * already (in this process, or another Keywarden holds the keyboards), when the display cannot
 * be opened, or when `window` does not exist. */
KEYWARDEN_EXPORT int InstallHook(unsigned long window);
/* Why the last InstallHook of this process failed, in one line ("" after a success); the
 * caller decides whether and where to say it. */
KEYWARDEN_EXPORT const char* KeywardenInstallError(void);
/* Releases every grab and stops the thread. Non-zero when a hook was installed. */
KEYWARDEN_EXPORT int UninstallHook(void);
/* The atom of the key message ("KeywardenKeyMessage"); 0 when no display can be opened. */
KEYWARDEN_EXPORT unsigned long GetUniqueMessage(void);
/* The window has handled every key message up to and including `serial`. */
KEYWARDEN_EXPORT void KeywardenAcknowledge(long serial);

#ifdef __cplusplus
}
#endif

#endif
