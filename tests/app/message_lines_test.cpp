// The status window's error message in the lines its label has: measured here one unit a
// character, so that what each line keeps can be read off the strings.
#include "app/message_lines.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>

namespace {

// The measure handed to fitMessageLines in place of a font's. A Japanese letter and the "…" each
// count as one, whatever their size in UTF-8.
int characters(const wxString& line) { return static_cast<int>(line.length()); }

struct FitCase {
  const char* what;
  const char* message;
  // The most a line may measure, in the units of characters().
  int width;
  int lines;
  const char* expected;
};

class FitMessageTest : public ::testing::TestWithParam<FitCase> {};

// The second check holds the expected strings themselves to the width, so a row with a line
// written too long fails as well.
TEST_P(FitMessageTest, KeepsTheFileLineColumnAndCause) {
  const FitCase& row = GetParam();
  const wxString fitted = fitMessageLines(wxString::FromUTF8(row.message), "/home/alice", row.width,
                                          row.lines, characters);
  EXPECT_EQ(std::string(fitted.utf8_str()), row.expected) << row.what;
  // wxSplit takes a backslash as its escape character, so a row whose message has one directly
  // before a break would split differently.
  for (const wxString& line : wxSplit(fitted, '\n')) {
    EXPECT_LE(characters(line), row.width) << row.what << ": " << line.utf8_str();
  }
}

// The place "~/.config/tsumikifude/tsumikifude.xml:3:5:" is 42 long and stays whole at width 44.
// At 26 it is cut: keeping one more folder would take 34, while "…/tsumikifude.xml:3:5:" takes 22.
// The "…" counts towards the width: "one two three f" is 15 and reaches 16 with it.
INSTANTIATE_TEST_SUITE_P(
    Messages, FitMessageTest,
    ::testing::Values(
        FitCase{"a line that fits stays whole, home and all", "/home/alice/x: bad", 40, 2,
                "/home/alice/x: bad"},
        FitCase{"the place on a line of its own, the home as ~, the cause after it",
                "/home/alice/.config/tsumikifude/tsumikifude.xml:3:5: Unknown Type \"なにか\"", 44,
                2, "~/.config/tsumikifude/tsumikifude.xml:3:5:\nUnknown Type \"なにか\""},
        FitCase{"a place too wide keeps its end from a folder: file name, line and column",
                "/home/alice/.config/tsumikifude/tsumikifude.xml:3:5: Unknown Type \"x\"", 26, 2,
                "…/tsumikifude.xml:3:5:\nUnknown Type \"x\""},
        FitCase{"the cause wraps at spaces over the lines there are",
                "/srv/a.xml:12:40: expected end of tag 'table' here", 20, 3,
                "/srv/a.xml:12:40:\nexpected end of tag\n'table' here"},
        FitCase{"a cause longer than the lines is cut at its end",
                "/srv/a.xml:1:2: one two three four five six", 16, 2,
                "/srv/a.xml:1:2:\none two three f…"},
        FitCase{"a word wider than a line is cut inside",
                "/srv/a.xml:1:2: あいうえおかきくけこさしすせそたちつてと", 15, 3,
                "/srv/a.xml:1:2:\nあいうえおかきくけこさしすせそ\nたちつてと"},
        FitCase{"a message with no place wraps as it is",
                "no configuration file found; the running one stays in use", 30, 2,
                "no configuration file found;\nthe running one stays in use"},
        FitCase{"one line only: the start of the message, cut",
                "/srv/a.xml:1:2: expected end of tag", 12, 1, "/srv/a.xml:…"}));

}  // namespace
