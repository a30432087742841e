// The 20 bytes every copy of InputPilot.dll shares, in a named mapping of the paging file, and
// the one name all its names come from.
#pragma once

#include <cstdint>

namespace InputPilot {

// 30 lower-case letters: the mapping's name and the input message's; twice over, the status
// message's.
constexpr char kSharedName[] = "tsumikifudeinputpilotsharedblk";
static_assert(sizeof kSharedName == 31, "the shared name is 30 letters");

// Little-endian, as laid out in the mapping. Handles are kept in 32 bits: Windows keeps window
// and hook handles 32-bit significant so that 32- and 64-bit processes can share them.
#pragma pack(push, 1)
struct SharedBlock {
  std::uint8_t installed;  // 1 while a hook set by InstallInputPilot is in place
  std::uint8_t padding[3];
  std::uint32_t ownerWindow;  // the window given to InstallInputPilot
  std::uint32_t hook;         // 0 when none
  std::uint32_t statusMessage;
  std::uint32_t inputMessage;
};
#pragma pack(pop)
static_assert(sizeof(SharedBlock) == 20, "the shared block is 20 bytes");

// Command codes of the status message (its wParam).
enum StatusCommand : unsigned { kImeOn = 1, kImeOff = 2, kImeAlphaNum = 3, kImeNative = 4 };

}  // namespace InputPilot
