// imm_probe.dll: read inside another application's process (by a hook on one of its threads)
// whether InputPilot.dll is loaded there and the state of the input context of a window.
#pragma once

#include <windows.h>

namespace ImmProbe {

constexpr wchar_t kMessage[] = L"TsumikiImmProbeAsk";  // registered; sent to the window asked
constexpr wchar_t kBlockName[] = L"TsumikiImmProbeBlock";

// Written by the hook each time it sees kMessage; `answers` counts the answers.
struct Block {
  volatile LONG answers;
  LONG pilotLoaded;  // InputPilot.dll is in the process
  LONG open;         // ImmGetOpenStatus
  LONG conversion;   // ImmGetConversionStatus
  LONG sentence;
};

}  // namespace ImmProbe

extern "C" __declspec(dllexport) LRESULT CALLBACK
    immProbeHook(int code, WPARAM wParam, LPARAM lParam);
