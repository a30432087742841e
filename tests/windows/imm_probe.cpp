// The hook of imm_probe.dll (imm_probe.h), run in the asked window's thread.
#include "tests/windows/imm_probe.h"

#include <imm.h>

extern "C" LRESULT CALLBACK immProbeHook(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == RegisterWindowMessageW(ImmProbe::kMessage)) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, ImmProbe::kBlockName);
    auto* block =
        mapping
            ? static_cast<ImmProbe::Block*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0))
            : nullptr;
    if (block) {
      block->pilotLoaded = GetModuleHandleW(L"InputPilot.dll") != nullptr;
      HIMC context = ImmGetContext(call->hwnd);
      DWORD conversion = 0, sentence = 0;
      block->open = context ? ImmGetOpenStatus(context) : -1;
      if (context && ImmGetConversionStatus(context, &conversion, &sentence)) {
        block->conversion = static_cast<LONG>(conversion);
        block->sentence = static_cast<LONG>(sentence);
      }
      if (context) ImmReleaseContext(call->hwnd, context);
      InterlockedIncrement(&block->answers);
      UnmapViewOfFile(block);
    }
    if (mapping) CloseHandle(mapping);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
