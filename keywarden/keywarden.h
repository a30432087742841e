/* Keywarden: the desktop-wide keyboard hook. It grabs every keyboard of the X server except
 * the core XTEST keyboard (through which the tool's own keystrokes go), so keys reach no
 * application, and reports each press and release to one window as a ClientMessage:
 *   message_type = GetUniqueMessage(), format 32,
 *   data.l[0] = wParam: the virtual-key code in the low byte (0 for a probe, below),
 *   data.l[1] = lParam: 0 for a press, 1 for a release,
 *   data.l[2] = the message's serial number, rising, for KeywardenTakeKey.
 * (or, after KeywardenOpenKeyChannel, as the same three numbers on a socket, below).
 * A held key is reported as repeated presses. The tool's own keystrokes are never reported.
 *
 * The keyboards are held by a guard process (keywarden-guard), not by the calling process, so
 * that nothing is stuck whatever becomes of it:
 * - The window's handler calls KeywardenTakeKey(serial) for every key message before handling
 *   it, and handles it only when that returns non-zero.
 * - A key message not taken for about 2 s, or the process seen stopped (SIGSTOP, a debugger),
 *   means the program does not answer: the guard releases the keys the process holds on the
 *   server, types the keys it took and the program did not take into the focused application
 *   as the keys they are, in the order typed, and lets the keyboards go. KeywardenTakeKey
 *   returns 0 for those keys when the program wakes, so none is handled twice. The guard then
 *   sends a probe (VK 0, also refused by KeywardenTakeKey) and grabs the keyboards again
 *   once the program has taken every message sent.
 * - When the process ends in any way (kill -9, a crash, display loss) the guard does the same
 *   and ends too; when the window is destroyed, likewise. When the process and its guard end
 *   together, the next install releases what the process left down.
 * - A guard that ends, is stopped or stops answering is replaced (a stopped one is continued
 *   first); see KeywardenUnguarded.
 *
 * Held keys: whoever saw a key go down sees it come up. A keyboard with a key down is not
 * grabbed (at install, when the window answers again, when it is plugged in) until all its
 * keys are up, so the application that got the press gets the release too. When Keywarden
 * lets go of the keyboards (stuck window, uninstall, a keyboard unplugged), every key it
 * reported pressed and not yet released is reported released first.
 *
 * Threads: install and uninstall from one thread; KeywardenTakeKey may be called from any
 * thread, in the order the messages arrive. */
#ifndef KEYWARDEN_KEYWARDEN_H
#define KEYWARDEN_KEYWARDEN_H

#define KEYWARDEN_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Starts reporting keys to X window `window`. Non-zero on success; 0 when a hook is installed
 * already (in this process, or another Keywarden holds the keyboards), when the display cannot
 * be opened, when the guard cannot be started, or when `window` does not exist. */
KEYWARDEN_EXPORT int InstallHook(unsigned long window);
/* Why the last InstallHook of this process failed, in one line ("" after a success); the
 * caller decides whether and where to say it. */
KEYWARDEN_EXPORT const char* KeywardenInstallError(void);
/* Gives every key taken and not handled back, releases the keys this process holds on the
 * server and every grab, and ends the guard. Non-zero when a hook was installed. */
KEYWARDEN_EXPORT int UninstallHook(void);
/* The atom of the key message ("KeywardenKeyMessage"); 0 when no display can be opened. */
KEYWARDEN_EXPORT unsigned long GetUniqueMessage(void);
/* Non-zero while the installed hook is without its guard: the guard ended (or stopped
 * answering and was ended) and no other could be started yet, so keys go straight to the
 * applications. Three guards a minute are started at most; past that, the next one starts
 * when the minute is over. 0 when a guard holds the keyboards, or no hook is installed. */
KEYWARDEN_EXPORT int KeywardenUnguarded(void);
/* The window is about to handle key message `serial`: non-zero when it should, 0 when the key
 * was given back to the applications already, or the message is a probe. */
KEYWARDEN_EXPORT int KeywardenTakeKey(long serial);
/* The key messages through a socket instead of the X server, one hop less: call before
 * InstallHook; every guard this process starts from then on writes its messages there, in
 * order, and sends no ClientMessage. Answers the descriptor to watch (readable when messages
 * wait; the process keeps it open for good), or -1 when no socket can be made (the messages
 * then stay ClientMessages). */
KEYWARDEN_EXPORT int KeywardenOpenKeyChannel(void);
/* Reads one waiting message from that descriptor into message[0..2] (wParam, lParam, serial,
 * as data.l[0..2] above) without waiting: non-zero when one was read. */
KEYWARDEN_EXPORT int KeywardenReadKey(long message[3]);

#ifdef __cplusplus
}
#endif

#endif
