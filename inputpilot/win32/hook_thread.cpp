#include "inputpilot/win32/hook_thread.h"

#include "inputpilot/win32/library.h"

namespace InputPilot {

DWORD WINAPI HookThread::run(void* self) {
  auto* owner = static_cast<HookThread*>(self);
  MSG message;
  PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the thread's queue
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROCRET, afterWindowProc, thisModule(), 0);
  owner->hook = hook;
  SetEvent(owner->ready);
  if (!hook) return 1;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  UnhookWindowsHookEx(hook);
  return 0;
}

HHOOK HookThread::start() {
  stop();
  hook = nullptr;
  ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!ready) return nullptr;
  thread = CreateThread(nullptr, 0, run, this, 0, &threadId);
  if (thread) WaitForSingleObject(ready, INFINITE);
  CloseHandle(ready);
  ready = nullptr;
  if (thread && !hook) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
  }
  return hook;
}

void HookThread::stop() {
  if (!thread) return;
  PostThreadMessageA(threadId, WM_QUIT, 0, 0);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  thread = nullptr;
  hook = nullptr;
}

}  // namespace InputPilot
