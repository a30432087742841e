// The encodings SKK dictionary files come in, turned into the system's Shift_JIS as they are
// read.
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
// character at a time; what does not convert is left out and counted, the rest kept. From
// UTF-8, JIS X 0208's forms with a Windows look-alike take it (windowsShiftJisForm) and a
// byte-order mark is dropped. Shift_JIS text is returned as it is.
TTranscoded transcodeToShiftJis(std::string_view bytes, TDictionaryEncoding from);

}  // namespace Tsumiki
