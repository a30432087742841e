#include "app/message_lines.h"

#include <vector>

namespace {

const wxString kEllipsis = wxString::FromUTF8("…");

// The longest end of `text` that fits after an ellipsis, from a folder's "/" where one does.
wxString keepEnd(const wxString& text, int maxWidth,
                 const std::function<int(const wxString&)>& width) {
  wxString fits;
  for (size_t cut = 1; cut < text.length(); ++cut) {
    const wxString shown = kEllipsis + text.Mid(cut);
    if (width(shown) > maxWidth) continue;
    if (fits.empty()) fits = shown;
    if (text[cut] == '/') return shown;
  }
  return fits.empty() ? kEllipsis : fits;
}

// The longest start of `text` that fits before an ellipsis.
wxString keepStart(const wxString& text, int maxWidth,
                   const std::function<int(const wxString&)>& width) {
  for (size_t keep = text.length(); keep > 0; --keep) {
    const wxString shown = text.Left(keep) + kEllipsis;
    if (width(shown) <= maxWidth) return shown;
  }
  return kEllipsis;
}

// `text` wrapped at spaces into lines no wider than `maxWidth`; a word wider than a line is
// cut where the line ends.
std::vector<wxString> wrap(const wxString& text, int maxWidth,
                           const std::function<int(const wxString&)>& width) {
  std::vector<wxString> lines;
  wxString line;
  wxString rest = text;
  while (!rest.empty()) {
    const int space = rest.Find(' ');
    const wxString word = space == wxNOT_FOUND ? rest : rest.Left(space);
    rest = space == wxNOT_FOUND ? wxString() : rest.Mid(space + 1);
    const wxString longer = line.empty() ? word : line + " " + word;
    if (width(longer) <= maxWidth) {
      line = longer;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line = word;
    // A word on a line of its own that is still too wide: as much of it as fits, and so on.
    while (line.length() > 1 && width(line) > maxWidth) {
      size_t keep = line.length() - 1;
      while (keep > 1 && width(line.Left(keep)) > maxWidth) --keep;
      lines.push_back(line.Left(keep));
      line = line.Mid(keep);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

wxString fitMessageLines(const wxString& message, const wxString& home, int maxWidth, int maxLines,
                         const std::function<int(const wxString&)>& width) {
  if (message.empty() || width(message) <= maxWidth || maxLines < 1) return message;
  wxString text = message;
  if (!home.empty() && text.StartsWith(home + "/")) text = "~" + text.Mid(home.length());
  std::vector<wxString> lines;
  const int colon = text.Find(": ");
  if (colon != wxNOT_FOUND && maxLines > 1) {
    const wxString place = text.Left(colon + 1);
    lines.push_back(width(place) <= maxWidth ? place : keepEnd(place, maxWidth, width));
    text = text.Mid(colon + 2);
  }
  const std::vector<wxString> cause = wrap(text, maxWidth, width);
  const size_t room = static_cast<size_t>(maxLines) - lines.size();
  for (size_t i = 0; i < cause.size() && i < room; ++i) {
    if (i + 1 == room && i + 1 < cause.size()) {
      // The last line there is room for: what is left, cut.
      wxString left = cause[i];
      for (size_t j = i + 1; j < cause.size(); ++j) left += " " + cause[j];
      lines.push_back(keepStart(left, maxWidth, width));
    } else {
      lines.push_back(cause[i]);
    }
  }
  wxString fitted;
  for (const wxString& line : lines) fitted += (fitted.empty() ? "" : "\n") + line;
  return fitted;
}
