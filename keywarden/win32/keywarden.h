/* Keywarden for Windows (Keywarden.dll): the desktop-wide keyboard hook. A low-level keyboard
 * hook reports every key press and release of the desktop to one window as the registered
 * message GetUniqueMessage():
 *   wParam: the virtual-key code (left and right Shift, Control and Alt as VK_SHIFT,
 *           VK_CONTROL, VK_MENU, as the X11 Keywarden reports them),
 *   lParam: 0 for a press, 1 for a release.
 * A held key is reported as repeated presses. Reported keys reach no application: the program
 * sends on what it wants the applications to see. Keys that carry KEYWARDEN_OWN_KEY in
 * dwExtraInfo (the program's own SendInput/keybd_event) are neither reported nor stopped.
 *
 * The hook runs on a thread of the library that does nothing else, so it always answers in
 * time and Windows never drops it. While the window's thread takes no messages for about a
 * second (a long dictionary load, a hung SendMessage), keys pressed go straight to the
 * applications, unreported; a key's release goes where its press went.
 *
 * Install and uninstall from one thread. */
#ifndef KEYWARDEN_WIN32_KEYWARDEN_H
#define KEYWARDEN_WIN32_KEYWARDEN_H

#include <windows.h>

/* dwExtraInfo of every keystroke the program synthesises itself. */
#define KEYWARDEN_OWN_KEY ((ULONG_PTR)0x54734B77u)

#ifdef KEYWARDEN_BUILDING
#define KEYWARDEN_API __declspec(dllexport)
#else
#define KEYWARDEN_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Starts reporting keys to `window`. Non-zero on success; 0 when a hook is installed already
 * (by this process, or by another one of the same session), when `window` is no window, or
 * when the hook cannot be set. */
KEYWARDEN_API BOOL InstallHook(HWND window);
/* Removes the hook; keys reported pressed and not released yet are reported released (posted
 * to the window). Non-zero when a hook was installed. */
KEYWARDEN_API BOOL UninstallHook(void);
/* The id of the key message, the same in every process. */
KEYWARDEN_API UINT GetUniqueMessage(void);

#ifdef __cplusplus
}
#endif

#endif
