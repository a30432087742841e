// EUC-JP as Microsoft extends it (eucJP-ms: NEC and IBM kanji, user-defined rows), one character
// at a time, to the system's Shift_JIS (CP932). Computed from the JIS row and cell rather than
// asked of a platform converter: Windows has no converter for it.
#pragma once

#include <cstddef>
#include <string>

namespace Tsumiki {

// The CP932 form of the one character held in `bytes` (1 to 3 bytes); empty when the bytes are
// no character or the character has no CP932 form. Where CP932 has two codes for a character
// (NEC and IBM kanji), the one Windows writes.
std::string eucJpMsCharacterToCp932(const char* bytes, size_t length);
// Whether `bytes` are eucJP-ms characters from end to end, with or without a CP932 form (C1
// controls, JIS X 0212 kanji).
bool isEucJpMsText(const char* bytes, size_t length);
// How many bytes the character starting with `lead` takes (1, 2 or 3; C1 controls are one byte
// with no CP932 form); 0 when no character starts with it.
size_t eucJpMsCharacterLength(unsigned char lead);

}  // namespace Tsumiki
