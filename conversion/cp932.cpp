/*
 * Converts text between CP932, UTF-8 and EUC-JP through iconv. The three plain functions are all
 * or nothing: one sequence that does not convert gives nullopt, and the part already converted is
 * dropped. cp932ToUtf8Escaped instead keeps what Converter::run produced, writes the offending
 * byte as an escape and resumes behind it.
 */
#include "conversion/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

namespace Tsumiki {
namespace {

// One iconv conversion descriptor per call keeps this thread-safe; opening one is cheap next
// to the texts converted.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as possible; returns false at the first sequence that does not convert,
  // leaving `consumed` at its start.
  bool run(const std::string& in, std::string& out, size_t& consumed) {
    consumed = 0;
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[4096];
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    while (inLeft > 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
      out.append(buffer, outPtr - buffer);
      consumed = in.size() - inLeft;
      // E2BIG only means the buffer is full, so the loop goes on with an empty one; an invalid or
      // cut-off sequence ends the run.
      if (result == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    // With no input given, iconv writes out whatever it still holds back to end the text.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, outPtr - buffer);
    return true;
  }

 private:
  iconv_t cd;
};

std::optional<std::string> convert(const char* to, const char* from, const std::string& in) {
  Converter converter(to, from);
  std::string out;
  size_t consumed = 0;
  if (!converter.run(in, out, consumed)) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> cp932ToUtf8(const std::string& sjis) {
  return convert("UTF-8", "CP932", sjis);
}

std::optional<std::string> utf8ToCp932(const std::string& utf8) {
  return convert("CP932", "UTF-8", utf8);
}

std::optional<std::string> eucJpToUtf8(const std::string& euc) {
  return convert("UTF-8", "EUC-JP-MS", euc);
}

std::string cp932ToUtf8Escaped(const std::string& sjis) {
  std::string out;
  std::string rest = sjis;
  while (true) {
    Converter converter("UTF-8", "CP932");
    size_t consumed = 0;
    if (converter.run(rest, out, consumed)) return out;
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(rest[consumed]));
    out += escape;
    // Only one byte goes, so the next can start a character of its own. For the bytes 41 81, run
    // yields A and stops with consumed at 1; 81 is written as \x81 and the empty rest ends the
    // loop.
    rest.erase(0, consumed + 1);
  }
}

}  // namespace Tsumiki
