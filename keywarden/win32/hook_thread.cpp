#include "keywarden/win32/hook_thread.h"

#include "keywarden/win32/key_routing.h"
#include "keywarden/win32/keywarden.h"

namespace Keywarden {
namespace {

// A window whose thread has not answered a ping for this long counts as not answering.
constexpr DWORD kAnswerTimeoutMs = 1000;
constexpr UINT kPingPeriodMs = 200;

// State of the one hook, touched only on the hook thread (and by stop() once it has ended).
struct HookState {
  HWND window = nullptr;
  UINT message = 0;
  HHOOK hook = nullptr;
  KeyRouting routing;
  bool pingOutstanding = false;
  DWORD pingSentAt = 0;
  bool setUp = false;
  HANDLE ready = nullptr;
};
HookState state;

void CALLBACK pingAnswered(HWND, UINT, ULONG_PTR, LRESULT) { state.pingOutstanding = false; }

// WM_NULL through SendMessageCallback: it returns at once, and the answer comes back as a
// callback on this thread when the window's thread has taken it.
void ping() {
  if (state.pingOutstanding) return;
  if (SendMessageCallbackW(state.window, WM_NULL, 0, 0, pingAnswered, 0)) {
    state.pingOutstanding = true;
    state.pingSentAt = GetTickCount();
  }
}

bool programAnswers() {
  if (!IsWindow(state.window)) return false;
  return !state.pingOutstanding || GetTickCount() - state.pingSentAt < kAnswerTimeoutMs;
}

// Only decides, posts and returns: Windows passes on (and in the end drops) a hook that
// answers late.
LRESULT CALLBACK keyboardProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code != HC_ACTION) return CallNextHookEx(nullptr, code, wParam, lParam);
  const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
  bool own = (key->flags & LLKHF_INJECTED) && key->dwExtraInfo == KEYWARDEN_OWN_KEY;
  int vk = static_cast<int>(key->vkCode);
  // VK_PACKET carries a character another program typed, which no VK could send on.
  if (own || vk == VK_PACKET) return CallNextHookEx(nullptr, code, wParam, lParam);
  bool up = (key->flags & LLKHF_UP) != 0;
  if (state.routing.route(vk, up, programAnswers()) == KeyRouting::Route::Report) {
    if (PostMessageW(state.window, state.message, reportedVk(vk), up ? 1 : 0)) return 1;
    state.routing.reportFailed(vk, up);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

HMODULE thisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&keyboardProc), &module);
  return module;
}

}  // namespace

DWORD WINAPI HookThread::run(void*) {
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the thread's queue
  state.routing = KeyRouting();
  for (int vk = 1; vk < 255; ++vk) {
    if (GetAsyncKeyState(vk) & 0x8000) state.routing.downAtStart(vk);
  }
  state.hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardProc, thisModule(), 0);
  state.setUp = state.hook != nullptr;
  SetEvent(state.ready);
  if (!state.hook) return 1;
  UINT_PTR timer = SetTimer(nullptr, 0, kPingPeriodMs, nullptr);
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && !message.hwnd) {
      ping();
      continue;
    }
    DispatchMessageW(&message);
  }
  KillTimer(nullptr, timer);
  UnhookWindowsHookEx(state.hook);
  state.hook = nullptr;
  return 0;
}

bool HookThread::start(HWND window, UINT message) {
  state.window = window;
  state.message = message;
  state.pingOutstanding = false;
  state.setUp = false;
  state.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!state.ready) return false;
  thread = CreateThread(nullptr, 0, run, this, 0, &threadId);
  if (thread) WaitForSingleObject(state.ready, INFINITE);
  CloseHandle(state.ready);
  state.ready = nullptr;
  if (thread && !state.setUp) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
  }
  return thread != nullptr;
}

std::vector<int> HookThread::stop() {
  if (!thread) return {};
  PostThreadMessageW(threadId, WM_QUIT, 0, 0);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  thread = nullptr;
  return state.routing.programKeysDown();
}

}  // namespace Keywarden
