#include "app/sjis_text.h"

#include <algorithm>

#include "text/cp932.h"

wxString sjisToWx(const std::string& sjis) {
  return wxString::FromUTF8(Tsumiki::cp932ToUtf8Escaped(sjis));
}

std::optional<std::string> wxToSjis(const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  return Tsumiki::utf8ToCp932(std::string(bytes.data(), bytes.length()));
}

wxString utf8Text(const std::string& text) {
  const wxString whole = wxString::FromUTF8(text);
  if (!whole.empty() || text.empty()) return whole;
  // Escape each byte that starts no valid UTF-8 sequence, keep the rest.
  wxString shown;
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const wxString piece = wxString::FromUTF8(text.data() + at, std::min(length, text.size() - at));
    if ((lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4)) && !piece.empty()) {
      shown += piece;
      at += length;
    } else {
      shown += wxString::Format("\\x%02x", lead);
      ++at;
    }
  }
  return shown;
}
