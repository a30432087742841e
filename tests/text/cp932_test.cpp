#include "text/cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "text/utf8_character.h"

namespace Tsumiki {
namespace {

// iconv on the whole text, as the conversion must answer.
std::optional<std::string> byIconv(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string in = utf8, out(in.size() * 2 + 8, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1)) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

std::string utf8Of(uint32_t code) {
  std::string s;
  appendUtf8(s, code);
  return s;
}

TEST(Cp932Test, Utf8ToCp932AnswersAsIconvForEveryCharacter) {
  // Twice, so that the second pass answers from what the first one learnt.
  for (int pass = 0; pass < 2; ++pass) {
    for (uint32_t code = 0; code < 0x10000; ++code) {
      if (code >= 0xD800 && code <= 0xDFFF) continue;
      std::string text = "a" + utf8Of(code) + "\xe3\x81\x8b";
      ASSERT_EQ(utf8ToCp932(text), byIconv(text)) << std::hex << code;
    }
  }
}

TEST(Cp932Test, Utf8ToCp932RefusesMalformedText) {
  const std::string cases[] = {
      "\xc0\xaf", "\xe0\x80\xaf",         "\xed\xa0\x80",     "\xe3\x81",
      "\x80",     "\xf8\x88\x80\x80\x80", "\xf0\x9f\x98\x80", "\xf4\x90\x80\x80"};
  for (const std::string& text : cases) {
    EXPECT_EQ(utf8ToCp932(text), std::nullopt) << cp932ToUtf8Escaped(text);
    EXPECT_EQ(byIconv(text), std::nullopt);
  }
  EXPECT_EQ(utf8ToCp932(""), std::string());
  EXPECT_EQ(utf8ToCp932("\xe8\xa1\xa8"), std::string("\x95\x5c"));  // 表
}

TEST(Cp932Test, EucJpToCp932) {
  EXPECT_EQ(eucJpToCp932("\xa4\xab\xa4\xf3\xb4\xc1 /a/"),
            std::string("\x82\xa9\x82\xf1\x8a\xbf /a/"));
  EXPECT_EQ(eucJpToCp932("\xa4"), std::nullopt);
}

// The probe's lines, the converter's complaint left out, and the complaint.
std::pair<std::string, std::string> exhaustedRun(const char* when) {
  FILE* probe = popen((std::string(DESCRIPTOR_EXHAUSTION_PROBE " ") + when + " 2>&1").c_str(), "r");
  if (!probe) return {"popen failed", ""};
  std::string output;
  char chunk[256];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, probe)) > 0;)
    output.append(chunk, got);
  pclose(probe);
  std::string lines, complaint;
  for (size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = output.substr(at, end + 1 - at);
    (line.rfind("tsumiki: ", 0) == 0 ? complaint : lines) += line;
  }
  return {lines, complaint};
}

// At the descriptor limit (a low RLIMIT_NOFILE, every descriptor taken) a converter that
// cannot be opened fails clearly and at once; one opened before goes on working.
TEST(Cp932Conversion, AtTheDescriptorLimitNothingSpinsAndAnOpenConverterGoesOn) {
  const std::string converted =
      "escaped a\xe3\x81\x82z\n"
      "empty \n"
      "to-utf8 \xe3\x81\x82\n";
  auto [first, firstComplaint] = exhaustedRun("first");
  EXPECT_EQ(first,
            "exhausted\n"
            "escaped a\\x82\\xa0z\n"  // no converter: the bytes as they are, escaped
            "empty \n"
            "to-utf8 (nothing)\n"
            "to-cp932 (nothing)\n"
            "done\n");
  EXPECT_NE(firstComplaint.find("tsumiki: cannot open the text converter from CP932 to UTF-8: "),
            std::string::npos)
      << firstComplaint;
  auto [later, laterComplaint] = exhaustedRun("later");
  EXPECT_EQ(later, "free\n" + converted + "to-cp932 \x82\xa2\n" + "exhausted\n" + converted +
                       "to-cp932 \x82\xa4\n" + "done\n")
      << "a converter opened before is kept";
  EXPECT_EQ(laterComplaint, "");
}

}  // namespace
}  // namespace Tsumiki
