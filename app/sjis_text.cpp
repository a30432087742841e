#include "app/sjis_text.h"

#include "conversion/cp932.h"

wxString sjisToWx(const std::string& sjis) {
  return wxString::FromUTF8(Tsumiki::cp932ToUtf8Escaped(sjis));
}

std::optional<std::string> wxToSjis(const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  return Tsumiki::utf8ToCp932(std::string(bytes.data(), bytes.length()));
}
