// The commands of tsumiki-dict, apart from argument parsing.
#pragma once

#include <iosfwd>
#include <string>

namespace Tsumiki {

// An error that reaches the user as one line on standard error.
struct DictError {
  std::string message;
};

enum class SourceEncoding { EucJp, Utf8 };

// Writes `out` as the Shift_JIS form of `in`, or nothing at all (throws DictError naming the
// first line that does not convert).
void convertDictionary(SourceEncoding from, const std::string& in, const std::string& out);

// One UTF-8 reading per line of `input`; prints "READING /C1/C2/" per line in UTF-8, or
// with `countOnly` the totals "readings=N candidates=M".
void lookupReadings(const std::string& dictionary, bool learning, bool countOnly,
                    const std::string& input, std::ostream& out);

}  // namespace Tsumiki
