#include <gtest/gtest.h>

#include "items/text_rules.h"

namespace Tsumiki {
namespace {

struct NumberCase {
  const char* text;
  std::optional<int> hex;
  std::optional<int> decimal;
};

// Both readers behave as formatted stream input: skip blanks, stop at the first non-digit.
const NumberCase kNumbers[] = {
    {"41", 0x41, 41},
    {"0x41", 0x41, 0},  // decimal stops at the 'x'
    {"0X1f", 0x1f, 0},
    {"  41", 0x41, 41},
    {"41h", 0x41, 41},  // a trailing non-digit is ignored
    {"12ab", 0x12ab, 12},
    {"zz", std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt},
    {"-3", -3, -3},                              // callers range-check
    {"ffffffffff", std::nullopt, std::nullopt},  // does not fit an int
};

TEST(TextRules, ReadsNumbersAsStreamsDo) {
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readHex(c.text), c.hex);
    EXPECT_EQ(readDecimal(c.text), c.decimal);
  }
}

}  // namespace
}  // namespace Tsumiki
