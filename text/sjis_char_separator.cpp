/*
 * Walks a byte position through the text, one character per call; split repeats next until it
 * returns false.
 */
#include "text/sjis_char_separator.h"

#include <utility>

#include "text/sjis_char.h"

namespace Tsumiki {

TSjisCharSeparator::TSjisCharSeparator(std::string text) : text(std::move(text)) {}

bool TSjisCharSeparator::next(std::string& character) {
  if (position >= text.size()) return false;
  const size_t length = sjisCharLength(text[position]);
  // A cut character: for 0x41 0x82 the second call finds 1 + 2 > 2 and moves to the end, so later
  // calls fail too.
  if (position + length > text.size()) {
    position = text.size();
    return false;
  }
  character.assign(text, position, length);
  position += length;
  return true;
}

std::vector<std::string> TSjisCharSeparator::split(const std::string& text) {
  std::vector<std::string> characters;
  TSjisCharSeparator separator(text);
  std::string character;
  while (separator.next(character)) characters.push_back(character);
  return characters;
}

}  // namespace Tsumiki
