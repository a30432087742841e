// What the exports and the hook of one copy of InputPilot.dll share inside its process.
#pragma once

#include <windows.h>

#include <cstdint>

#include "inputpilot/win32/shared_block.h"

namespace InputPilot {

// The block as mapped in this process; null when it could not be created or mapped.
SharedBlock* sharedBlock();
HMODULE thisModule();

// A handle as the block keeps it, and back (sign-extended, as Windows widens handles).
inline std::uint32_t handle32(const void* handle) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}
template <typename Handle>
Handle widen(std::uint32_t value) {
  return reinterpret_cast<Handle>(static_cast<std::intptr_t>(static_cast<std::int32_t>(value)));
}

// The WH_CALLWNDPROCRET hook procedure.
LRESULT CALLBACK afterWindowProc(int code, WPARAM wParam, LPARAM lParam);

}  // namespace InputPilot
