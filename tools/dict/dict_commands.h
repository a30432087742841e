// The commands of tsumiki-dict, apart from argument parsing.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "text/dictionary_encoding.h"

namespace Tsumiki {

// An error that reaches the user as one line on standard error.
struct DictError {
  std::string message;
};

enum class SourceEncoding { EucJp, Utf8 };

// Largest file the commands read, and largest standard input of lookup: more is refused (a
// device such as /dev/zero never ends).
constexpr unsigned long long kMaxFileBytes = 1ull << 30;
constexpr unsigned long long kMaxInputBytes = 64ull << 20;

// Throws DictError unless `path` names a regular file of at most kMaxFileBytes.
void checkReadableFile(const std::string& path);

// Writes `out` as the Shift_JIS form of `in` (checkReadableFile), or nothing at all (throws
// DictError naming the first line that does not convert). `dropAnnotations` removes the ";note" of
// every candidate.
void convertDictionary(SourceEncoding from, const std::string& in, const std::string& out,
                       bool dropAnnotations);

struct LookupOptions {
  bool learning = false;  // read DICT as a learning dictionary
  bool countOnly = false;
  // Read DICT as an skkdictionary element with this encoding and annotations="drop" would.
  TDictionaryEncoding from = TDictionaryEncoding::ShiftJis;
  bool dropAnnotations = false;
};

// One UTF-8 reading per line of `input`, looked up in `dictionary` (checkReadableFile); prints
// "READING /C1/C2/" per line in UTF-8, or with `countOnly` the totals "readings=N candidates=M".
// What the dictionary notes while it is read (a file in another encoding) goes to `notes`, one line
// each.
// `readInput` gives the readings; it runs on a thread of its own while DICT loads.
void lookupReadings(const std::string& dictionary, const LookupOptions& options,
                    const std::function<std::string()>& readInput, std::ostream& out,
                    std::ostream& notes);

}  // namespace Tsumiki
