// Attribute-reading rules shared by the items.
#pragma once

#include <optional>
#include <string>

#include "text/ascii_case.h"

namespace Tsumiki {

// Reads an integer the way formatted input does in hexadecimal base: leading blanks skipped,
// optional sign and "0x"/"0X", stops at the first non-digit. Nothing when no digit is read or
// the number does not fit an int.
std::optional<int> readHex(const std::string& text);

// The same in decimal base ("12ab" gives 12).
std::optional<int> readDecimal(const std::string& text);

// A boolean the way formatted input reads one in alphabetic form: leading blanks skipped,
// "true" or "false" (lower case), anything after it ignored. Nothing otherwise ("1", "yes").
std::optional<bool> readBool(const std::string& text);

}  // namespace Tsumiki
