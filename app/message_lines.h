// A one-line message laid out for a label of a few lines, as the status window shows errors.
#pragma once

#include <wx/string.h>

#include <functional>

// `message` in at most `maxLines` lines no wider than `maxWidth` (as `width` measures a line).
// A message that fits one line stays as it is. Otherwise, when it is "PLACE: CAUSE" (a file,
// with its line and column for a fault in the document), the place comes on a line of its own
// with the home folder at its start written "~", cut at its start ("…") if it is still too
// wide, so that the file name, line and column stay; the cause follows, wrapped at spaces (and
// inside a word too long for a line), its last line cut at the end ("…") when lines run out.
wxString fitMessageLines(const wxString& message, const wxString& home, int maxWidth, int maxLines,
                         const std::function<int(const wxString&)>& width);
