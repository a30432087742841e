// The event lines tsumiki-replay reads: "down 41", "up 0x41", "press 41", "both 41" (one call
// with kind Both, which the window never makes: a table then runs its down and up events),
// "keystate 10 down". Blank lines and lines starting with "#" carry nothing.
#pragma once

#include <optional>
#include <string>

namespace Tsumiki {

struct TReplayEvent {
  enum class Type { Down, Up, Press, Both, KeyState };
  Type type = Type::Down;
  int code = 0;       // the low byte of the code written, as the window takes it
  bool down = false;  // KeyState only
};

// Nothing for a line that carries no event. Throws std::invalid_argument with a one-line
// message (no position) for a line that cannot be read.
std::optional<TReplayEvent> parseEventLine(const std::string& line);

}  // namespace Tsumiki
