// The questions the IME target program answers (sent to its window; the answer is the result).
#pragma once

#include <windows.h>

namespace ImeTarget {

constexpr wchar_t kClass[] = L"InputPilotTarget";
constexpr UINT kOpen = WM_APP + 1;        // ImmGetOpenStatus
constexpr UINT kConversion = WM_APP + 2;  // conversion mode
constexpr UINT kSentence = WM_APP + 3;    // sentence mode
constexpr UINT kInputCount = WM_APP + 4;  // input messages received
constexpr UINT kInput = WM_APP + 5;       // wParam: index; (lead << 8) | trail
constexpr UINT kHookLoaded = WM_APP + 6;  // InputPilot.dll is loaded in the target
constexpr UINT kHang = WM_APP + 7;        // wParam: milliseconds the target takes no messages

// The input context's state when the target starts: closed, Roman full-width, a sentence mode
// that the status requests must keep.
constexpr DWORD kStartConversion = 0x18;  // IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN
constexpr DWORD kStartSentence = 0x8;     // IME_SMODE_PHRASEPREDICT

}  // namespace ImeTarget
