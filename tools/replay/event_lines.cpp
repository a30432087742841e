/*
 * Splits a line at white space, picks the event type from the first word, reads the second as a
 * hexadecimal key code and rejects leftover words, so a line is either skipped, fully understood
 * or thrown out.
 */
#include "tools/replay/event_lines.h"

#include <sstream>
#include <stdexcept>
#include <vector>

#include "items/text_rules.h"

namespace Tsumiki {
namespace {

// The whole word must be the number: a typo in a test must not pass as another key.
int readCode(const std::string& word) {
  std::string digits = word;
  // A bare "0x" keeps its prefix and then fails on the "x".
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.erase(0, 2);
  }
  // Codes are hexadecimal even without a prefix: "41" is 65. Six digits at most keep the value
  // within 0xFFFFFF, which fits an int.
  bool allHex = !digits.empty() && digits.size() <= 6;
  for (char c : digits) {
    allHex = allHex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
  }
  if (!allHex) throw std::invalid_argument("bad key code \"" + word + "\"");
  return *readHex(digits);
}

}  // namespace

std::optional<TReplayEvent> parseEventLine(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  // Extraction yields no empty words, so the first character exists. A "#" later in the line is no
  // comment: "down 41 #x" throws.
  if (words.empty() || words[0][0] == '#') return std::nullopt;

  TReplayEvent event;
  const std::string& verb = words[0];
  // Word count for the verb, and so also the index of the first surplus word.
  std::size_t expected = 2;
  if (verb == "down") {
    event.type = TReplayEvent::Type::Down;
  } else if (verb == "up") {
    event.type = TReplayEvent::Type::Up;
  } else if (verb == "press") {
    event.type = TReplayEvent::Type::Press;
  } else if (verb == "both") {
    event.type = TReplayEvent::Type::Both;
  } else if (verb == "keystate") {
    event.type = TReplayEvent::Type::KeyState;
    expected = 3;
  } else {
    throw std::invalid_argument("unknown event \"" + verb + "\"");
  }
  if (words.size() < 2) throw std::invalid_argument("\"" + verb + "\" needs a key code");
  // The window takes the low byte of the hook's key code; so does the replay.
  event.code = readCode(words[1]) & 0xFF;
  if (event.type == TReplayEvent::Type::KeyState) {
    if (words.size() < 3 || (words[2] != "down" && words[2] != "up")) {
      throw std::invalid_argument("\"keystate\" needs \"down\" or \"up\" after the key code");
    }
    event.down = words[2] == "down";
  }
  if (words.size() > expected) {
    throw std::invalid_argument("unexpected \"" + words[expected] + "\" after the event");
  }
  return event;
}

}  // namespace Tsumiki
