// The exports of InputPilot.dll and its entry point.
#include "inputpilot/win32/inputpilot.h"

#include <string>

#include "inputpilot/win32/hook_thread.h"
#include "inputpilot/win32/library.h"
#include "text/sjis_char.h"

namespace InputPilot {
namespace {

HMODULE module = nullptr;
HANDLE mapping = nullptr;
SharedBlock* block = nullptr;
HookThread hookThread;

void attach(HMODULE self) {
  module = self;
  mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                               sizeof(SharedBlock), kSharedName);
  if (mapping)
    block = static_cast<SharedBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
}

void detach() {
  if (block) UnmapViewOfFile(block);
  if (mapping) CloseHandle(mapping);
  block = nullptr;
  mapping = nullptr;
}

// The installed flag and its padding as one word, so that two programs installing at once
// cannot both win.
volatile LONG* installWord() { return reinterpret_cast<volatile LONG*>(block); }

// Removes the hook in the block: this process's on its thread, another's (a program that ended
// without uninstalling) directly.
void removeHook() {
  if (hookThread.running()) {
    hookThread.stop();
  } else if (block->hook) {
    UnhookWindowsHookEx(widen<HHOOK>(block->hook));
  }
  block->hook = 0;
}

void sendStatus(StatusCommand command) {
  UINT message = block ? block->statusMessage : 0;
  SendMessageA(GetForegroundWindow(), message, command, 0);
}

}  // namespace

SharedBlock* sharedBlock() { return block; }
HMODULE thisModule() { return module; }

}  // namespace InputPilot

using namespace InputPilot;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) attach(instance);
  if (reason == DLL_PROCESS_DETACH) detach();
  return TRUE;
}

extern "C" bool InstallInputPilot(HWND window) {
  if (!block) return false;
  if (InterlockedCompareExchange(installWord(), 1, 0) != 0) {
    // Installed: refused while the program that installed it has its window. One that ended
    // without uninstalling (killed, crashed) lost its hook with it, but the block lives on in
    // every process the hook entered; a new program takes over.
    if (IsWindow(widen<HWND>(block->ownerWindow))) return false;
  }
  std::string name = kSharedName;
  block->statusMessage = RegisterWindowMessageA((name + name).c_str());
  block->inputMessage = RegisterWindowMessageA(name.c_str());
  block->ownerWindow = handle32(window);
  removeHook();
  HHOOK hook = hookThread.start();
  block->hook = handle32(hook);
  if (!hook) {
    InterlockedExchange(installWord(), 0);
    return false;
  }
  return true;
}

extern "C" bool UninstallInputPilot(void) {
  if (!block) return true;
  removeHook();
  InterlockedExchange(installWord(), 0);
  return true;
}

extern "C" bool SetCurrentWindowImeOn(void) {
  sendStatus(kImeOn);
  return true;
}
extern "C" bool SetCurrentWindowImeOff(void) {
  sendStatus(kImeOff);
  return true;
}
extern "C" bool SetCurrentWindowImeAlphaNum(void) {
  sendStatus(kImeAlphaNum);
  return true;
}
extern "C" bool SetCurrentWindowImeNative(void) {
  sendStatus(kImeNative);
  return true;
}

extern "C" bool InputIme(const char* text) {
  if (!text) return true;
  UINT message = block ? block->inputMessage : 0;
  unsigned lead = 0;
  for (const char* p = text; *p; ++p) {
    unsigned byte = static_cast<unsigned char>(*p);
    if (Tsumiki::isSjisLeadByte(static_cast<unsigned char>(byte)) && lead == 0) {
      lead = byte;
      continue;
    }
    SendMessageA(GetForegroundWindow(), message, lead, byte);
    lead = 0;
  }
  return true;
}
