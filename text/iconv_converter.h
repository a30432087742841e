// One iconv conversion descriptor, closed with the object. Not thread-safe: a thread uses a
// converter of its own (opening one is cheap next to the texts converted).
#pragma once

#include <iconv.h>

#include <cstddef>
#include <string>

namespace Tsumiki {

class TIconvConverter {
 public:
  // iconv names, as iconv_open takes them ("CP932", "EUC-JP-MS", "UTF-8"). A pair iconv does
  // not know makes a converter that converts nothing.
  TIconvConverter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~TIconvConverter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  TIconvConverter(const TIconvConverter&) = delete;
  TIconvConverter& operator=(const TIconvConverter&) = delete;

  // Appends the conversion of `in` to `out` as far as it goes; false at the first sequence that
  // does not convert, with `consumed` at its start.
  bool run(const std::string& in, std::string& out, size_t& consumed);

  // One character of at most 16 bytes converted on its own (`length` bytes at `bytes`); empty
  // when it does not convert whole.
  std::string one(const char* bytes, size_t length);

 private:
  iconv_t cd;
};

}  // namespace Tsumiki
