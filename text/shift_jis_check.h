// Telling from its bytes that a dictionary file is not Shift_JIS.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Tsumiki {

// For a file to be read as Shift_JIS: why its first lines show it is not ("line 7 looks like
// EUC-JP", "line 7 looks like UTF-8", "line 3 holds bytes that are no Shift_JIS character"),
// or nothing. Looks at the bytes of the first few hundred lines only: a file converted from
// EUC-JP keeps its "coding: euc-jp" comment, so that says nothing.
std::optional<std::string> notShiftJisReason(std::string_view bytes);

}  // namespace Tsumiki
