/*
 * Checks parseEventLine() against two tables: lines it must turn into an event, and lines it must
 * refuse with an exact message. Blank and comment lines form a third case, giving no event and no
 * exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/replay/event_lines.h"

namespace Tsumiki {
namespace {

using Type = TReplayEvent::Type;

struct GoodLine {
  const char* line;
  Type type;
  int code;
  // True only for a "keystate ... down" row; a plain "down 41" carries its direction in `type` and
  // expects false here.
  bool down;
};

TEST(ReplayEvents, ReadsEveryKindOfLine) {
  const GoodLine lines[] = {
      {"down 41", Type::Down, 0x41, false},
      {"up 0x41", Type::Up, 0x41, false},
      {"  press 0XbB  ", Type::Press, 0xbb, false},
      {"both d", Type::Both, 0x0d, false},
      {"keystate 10 down", Type::KeyState, 0x10, true},
      {"keystate 10 up", Type::KeyState, 0x10, false},
      {"down 12c", Type::Down, 0x2c, false},  // the low byte, as the window takes it
      {"down 1241", Type::Down, 0x41, false},
  };
  for (const GoodLine& c : lines) {
    SCOPED_TRACE(c.line);
    auto event = parseEventLine(c.line);
    // Must be the fatal form: the lines below dereference `event`.
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, c.type);
    EXPECT_EQ(event->code, c.code);
    EXPECT_EQ(event->down, c.down);
  }
  EXPECT_FALSE(parseEventLine(""));
  EXPECT_FALSE(parseEventLine("   "));
  EXPECT_FALSE(parseEventLine("# press 41"));
}

TEST(ReplayEvents, RefusesLinesItCannotRead) {
  const std::pair<const char*, const char*> lines[] = {
      {"tap 41", "unknown event \"tap\""},
      {"down", "\"down\" needs a key code"},
      {"down 41h", "bad key code \"41h\""},  // a typo must not pass as another key
      {"down 0x", "bad key code \"0x\""},
      {"down -1", "bad key code \"-1\""},
      {"keystate 10", "\"keystate\" needs \"down\" or \"up\" after the key code"},
      {"keystate 10 pressed", "\"keystate\" needs \"down\" or \"up\" after the key code"},
      {"up 41 42", "unexpected \"42\" after the event"},
  };
  for (const auto& [line, message] : lines) {
    SCOPED_TRACE(line);
    try {
      parseEventLine(line);
      // Reached only when nothing was thrown; it records the failure and lets the loop try the
      // remaining rows.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      // Compares the characters, not the pointers, so the whole message must match, quoted word
      // included.
      EXPECT_STREQ(e.what(), message);
    }
  }
}

}  // namespace
}  // namespace Tsumiki
