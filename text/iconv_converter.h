// One text converter between two encodings, closed with the object: iconv on Linux, the
// system's code page tables on Windows (iconv_converter_win32.cpp). Not thread-safe: a thread
// uses a converter of its own (opening one is cheap next to the texts converted).
#pragma once

#include <cstddef>
#include <string>

namespace Tsumiki {

class TIconvConverter {
 public:
  // iconv names, as iconv_open takes them ("CP932", "EUC-JP-MS", "UTF-8"). A pair that is not
  // known makes a converter that converts nothing. Windows knows CP932 <-> UTF-8 and
  // EUC-JP-MS -> CP932.
  TIconvConverter(const char* to, const char* from);
  ~TIconvConverter();
  TIconvConverter(const TIconvConverter&) = delete;
  TIconvConverter& operator=(const TIconvConverter&) = delete;

  // False when the pair could not be opened (not known, or no descriptor was left).
  bool isOpen() const;

  // Appends the conversion of `in` to `out` as far as it goes; false at the first sequence that
  // does not convert, with `consumed` at its start.
  bool run(const std::string& in, std::string& out, size_t& consumed);

  // One character of at most 16 bytes converted on its own (`length` bytes at `bytes`); empty
  // when it does not convert whole.
  std::string one(const char* bytes, size_t length);

 private:
  void* cd;  // the iconv descriptor, or the pair of encodings on Windows
};

}  // namespace Tsumiki
