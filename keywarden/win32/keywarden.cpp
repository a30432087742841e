// The exports of Keywarden.dll.
#include "keywarden/win32/keywarden.h"

#include "keywarden/win32/hook_thread.h"
#include "keywarden/win32/key_routing.h"

namespace {

// One hook per session: two would each stop the keys from the other.
constexpr wchar_t kSessionLock[] = L"Local\\TsumikiFudeKeywarden";
constexpr wchar_t kMessageName[] = L"TsumikiFudeKeywardenKeyMessage";

Keywarden::HookThread hookThread;
HANDLE sessionLock = nullptr;
HWND target = nullptr;

}  // namespace

extern "C" BOOL InstallHook(HWND window) {
  if (sessionLock || !IsWindow(window)) return FALSE;
  HANDLE lock = CreateMutexW(nullptr, FALSE, kSessionLock);
  if (!lock) return FALSE;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(lock);
    return FALSE;
  }
  if (!hookThread.start(window, GetUniqueMessage())) {
    CloseHandle(lock);
    return FALSE;
  }
  sessionLock = lock;
  target = window;
  return TRUE;
}

extern "C" BOOL UninstallHook(void) {
  if (!sessionLock) return FALSE;
  for (int vk : hookThread.stop()) {
    PostMessageW(target, GetUniqueMessage(), Keywarden::reportedVk(vk), 1);
  }
  CloseHandle(sessionLock);
  sessionLock = nullptr;
  target = nullptr;
  return TRUE;
}

extern "C" UINT GetUniqueMessage(void) { return RegisterWindowMessageW(kMessageName); }
