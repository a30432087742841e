// The item model's part of what the status display shows after each key event: the 44 key
// labels, the status digits, key codes as text. The engine host's status snapshot asks them
// for every front end in one order, since the questions have side effects (they move the
// current key and grow status values).
#pragma once

#include <array>
#include <string>

namespace Tsumiki {

class THolder;

// Virtual-key codes of the 44 key labels in creation order: the digit row, the three letter
// rows (each ending in an OEM key), then non-convert, space, convert and return.
constexpr std::array<int, 44> kKeyLabelCodes = {
    0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30,  //
    0x51, 0x57, 0x45, 0x52, 0x54, 0x59, 0x55, 0x49, 0x4F, 0x50,  //
    0x41, 0x53, 0x44, 0x46, 0x47, 0x48, 0x4A, 0x4B, 0x4C, 0xBB,  //
    0x5A, 0x58, 0x43, 0x56, 0x42, 0x4E, 0x4D, 0xBC, 0xBE, 0xBF,  //
    0x1D, 0x20, 0x1C, 0x0D};

// One digit per status value, index 0 first: "1" true, "0" false; "" when there are none.
std::string statusDigits(THolder& holder);

// "0x" and lower-case hexadecimal without leading zeros (65 gives "0x41").
std::string keyCodeText(int code);

}  // namespace Tsumiki
