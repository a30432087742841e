// The hook, in every thread of the desktop: after a window procedure has handled one of our two
// messages, the IMM32 calls on the foreground window's input context, in its own thread.
#include <windows.h>

#include <imm.h>

#include "inputpilot/win32/library.h"

namespace InputPilot {
namespace {

void setStatus(HIMC context, WPARAM command, DWORD sentence) {
  switch (command) {
    case kImeOn:
      ImmSetOpenStatus(context, TRUE);
      break;
    case kImeOff:
      ImmSetOpenStatus(context, FALSE);
      break;
    case kImeAlphaNum:
      ImmSetConversionStatus(context, IME_CMODE_FULLSHAPE, sentence);
      break;
    case kImeNative:
      ImmSetConversionStatus(context, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE, sentence);
      break;
    default:
      break;
  }
}

// One character: a Shift_JIS pair (lead, trail), or a single byte sent with lead 0.
void setComposition(HIMC context, WPARAM lead, LPARAM trail) {
  char buffer[3] = {static_cast<char>(lead & 0xFF), static_cast<char>(trail & 0xFF), 0};
  DWORD length = 2;
  if (buffer[0] == 0) {
    // The single byte itself: taken from lead 0 as it stands, the string would be empty and
    // the composition cleared instead of set.
    buffer[0] = buffer[1];
    buffer[1] = 0;
    length = 1;
  }
  ImmSetCompositionStringA(context, SCS_SETSTR, buffer, length, buffer, length);
}

}  // namespace

LRESULT CALLBACK afterWindowProc(int code, WPARAM wParam, LPARAM lParam) {
  SharedBlock* block = sharedBlock();
  HHOOK hook = block ? widen<HHOOK>(block->hook) : nullptr;
  const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code < 0 || !message || !block) return CallNextHookEx(hook, code, wParam, lParam);
  bool status = message->message == block->statusMessage && block->statusMessage != 0;
  bool input = message->message == block->inputMessage && block->inputMessage != 0;
  if (!status && !input) return CallNextHookEx(hook, code, wParam, lParam);

  HWND window = GetForegroundWindow();
  HIMC context = ImmGetContext(window);
  DWORD conversion = 0, sentence = 0;
  ImmGetConversionStatus(context, &conversion, &sentence);
  if (input) {
    setComposition(context, message->wParam, message->lParam);
  } else {
    setStatus(context, message->wParam, sentence);
  }
  ImmReleaseContext(window, context);
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace InputPilot
