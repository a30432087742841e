// The windows speak Unicode, the item model Shift_JIS: every text crosses here.
#pragma once

#include <wx/string.h>

#include <optional>
#include <string>

// Shift_JIS bytes for a window. A byte with no Unicode form shows as \xNN, never as nothing.
wxString sjisToWx(const std::string& sjis);
// The Shift_JIS form of window text; nothing when a character has no Shift_JIS form.
std::optional<std::string> wxToSjis(const wxString& text);
// UTF-8 text for a window; a byte that is not UTF-8 (from a file name) shows as \xNN.
wxString utf8Text(const std::string& text);
// A UTF-8 literal for a window (narrow literals come out empty under the "C" locale).
inline wxString utf8(const char* text) { return wxString::FromUTF8(text); }
