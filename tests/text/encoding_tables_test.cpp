// Every character of the encodings the dictionaries come in, converted as the system does it.
// The digest is of the Linux build's answers (glibc's iconv); the Windows build, which converts
// through the system's code page tables, must give the same answers byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "text/cp932.h"
#include "text/eucjp_ms.h"
#include "text/utf8_character.h"

#ifndef _WIN32
#include "text/iconv_converter.h"
#endif

namespace Tsumiki {
namespace {

class TDigest {
 public:
  void add(const std::string& bytes) {
    for (unsigned char c : bytes) value = (value ^ c) * 0x100000001B3ull;
    value = (value ^ 0xFF) * 0x100000001B3ull;  // ends each answer
  }
  void add(const std::optional<std::string>& answer) { add(answer ? "=" + *answer : "-"); }
  uint64_t value = 0xCBF29CE484222325ull;
};

std::string utf8Of(uint32_t code) {
  std::string s;
  appendUtf8(s, code);
  return s;
}

// Every sequence of one byte, of two bytes from 0x80 on, and JIS X 0212's three bytes.
template <typename Each>
void everySequence(bool threeBytes, Each each) {
  for (unsigned a = 0; a < 0x100; ++a) each(std::string(1, char(a)));
  for (unsigned a = 0x80; a < 0x100; ++a)
    for (unsigned b = 0; b < 0x100; ++b) each(std::string{char(a), char(b)});
  if (!threeBytes) return;
  for (unsigned a = 0xA1; a < 0xFF; ++a)
    for (unsigned b = 0xA1; b < 0xFF; ++b) each(std::string{'\x8F', char(a), char(b)});
}

std::string hex(uint64_t value) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

TEST(EncodingTablesTest, EveryCharacterConvertsAsOnLinux) {
  TDigest cp932, unicode, euc;
  everySequence(false, [&](const std::string& sjis) { cp932.add(cp932ToUtf8(sjis)); });
  for (uint32_t code = 0; code < 0x10000; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    unicode.add(utf8ToCp932(utf8Of(code)));
  }
  everySequence(true, [&](const std::string& bytes) {
    euc.add(eucJpToCp932(bytes));
    euc.add(std::string(isEucJpMsText(bytes.data(), bytes.size()) ? "c" : "n"));
  });
  EXPECT_EQ(hex(cp932.value), "1d1e5885eff67fa9") << "CP932 to UTF-8";
  EXPECT_EQ(hex(unicode.value), "9eab120765bc3a79") << "UTF-8 to CP932";
  EXPECT_EQ(hex(euc.value), "f85c3c355224560c") << "EUC-JP to CP932";
}

TEST(EncodingTablesTest, EscapedTextKeepsWhatConverts) {
  EXPECT_EQ(cp932ToUtf8Escaped("a\x82\xa0\x80z\x82"), "a\xe3\x81\x82\\x80z\\x82");
  EXPECT_EQ(cp932ToUtf8Escaped("\x81\x60\xa6"), "\xef\xbd\x9e\xef\xbd\xa6");
}

#ifndef _WIN32
std::string hexBytes(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) text += hex(c).substr(14);
  return text;
}

// The computed eucJP-ms conversion (the Windows build's) against glibc's.
TEST(EncodingTablesTest, EucJpMsAnswersAsIconvForEverySequence) {
  TIconvConverter toSjis("CP932", "EUC-JP-MS"), toUtf8("UTF-8", "EUC-JP-MS");
  everySequence(true, [&](const std::string& bytes) {
    ASSERT_EQ(eucJpMsCharacterToCp932(bytes.data(), bytes.size()),
              toSjis.one(bytes.data(), bytes.size()))
        << hexBytes(bytes);
    ASSERT_EQ(isEucJpMsText(bytes.data(), bytes.size()),
              !toUtf8.one(bytes.data(), bytes.size()).empty())
        << hexBytes(bytes);
  });
}
#endif

}  // namespace
}  // namespace Tsumiki
