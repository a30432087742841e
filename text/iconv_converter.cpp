/*
 * Both conversions share one iconv descriptor, whose shift state outlives a call, so each resets
 * it before feeding input.
 */
#include "text/iconv_converter.h"

#include <iconv.h>

#include <cerrno>

namespace Tsumiki {

TIconvConverter::TIconvConverter(const char* to, const char* from) : cd(iconv_open(to, from)) {}

TIconvConverter::~TIconvConverter() {
  // iconv_open reports failure as -1 cast to the descriptor type, not as null, so that value must
  // not reach iconv_close.
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
}

bool TIconvConverter::isOpen() const { return cd != reinterpret_cast<iconv_t>(-1); }

bool TIconvConverter::run(const std::string& in, std::string& out, size_t& consumed) {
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
    // E2BIG only means the 4096-byte buffer is full: inPtr and inLeft have moved past what was
    // converted, so the next round goes on from there.
    if (result == static_cast<size_t>(-1) && errno != E2BIG) return false;
  }
  char* outPtr = buffer;
  size_t outLeft = sizeof buffer;
  // Null input with an output buffer writes the closing shift sequence of a stateful encoding.
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer, outPtr - buffer);
  return true;
}

std::string TIconvConverter::one(const char* bytes, size_t length) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char out[16];
  char* in = const_cast<char*>(bytes);
  size_t inLeft = length;
  char* to = out;
  size_t outLeft = sizeof out;
  if (iconv(cd, &in, &inLeft, &to, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
    return std::string();
  return std::string(out, static_cast<size_t>(to - out));
}

}  // namespace Tsumiki
