// The encodings SKK dictionary files come in, turned into the system's Shift_JIS as they are
// read, and the annotation of SKK candidates.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Tsumiki {

enum class TDictionaryEncoding { ShiftJis, EucJp, Utf8 };

// "shift_jis", "euc-jp" or "utf-8", in any letter case; nothing for any other name.
std::optional<TDictionaryEncoding> dictionaryEncodingNamed(const std::string& name);
const char* dictionaryEncodingName(TDictionaryEncoding encoding);  // "Shift_JIS", "EUC-JP", "UTF-8"

struct TTranscoded {
  std::string text;           // Shift_JIS (Microsoft's CP932)
  size_t leftOut = 0;         // characters of the encoding with no Shift_JIS form, dropped
  long firstLeftOutLine = 0;  // 1-based; 0 when none
  size_t invalid = 0;         // bytes that are no character of the encoding, dropped
  long firstInvalidLine = 0;
};

// EUC-JP (as Microsoft extends it, so NEC and IBM kanji survive) or UTF-8 to Shift_JIS, one
// character at a time; what does not convert is left out and counted, the rest kept. A UTF-8
// byte-order mark is dropped. Shift_JIS text is returned as it is.
TTranscoded transcodeToShiftJis(std::string_view bytes, TDictionaryEncoding from);

// For a file to be read as Shift_JIS: why its first lines show it is not ("line 7 looks like
// EUC-JP", "line 7 looks like UTF-8", "line 3 holds bytes that are no Shift_JIS character"),
// or nothing. Looks at the bytes of the first few hundred lines only: a file converted from
// EUC-JP keeps its "coding: euc-jp" comment, so that says nothing.
std::optional<std::string> notShiftJisReason(std::string_view bytes);

// Removes the SKK annotation from the candidates of every entry line of Shift_JIS dictionary
// text: from a ";" to the "/" that ends its candidate. Comment lines and readings stay.
void dropAnnotations(std::string& sjis);

}  // namespace Tsumiki
