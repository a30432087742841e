// Splitting Shift_JIS text into characters.
#pragma once

#include <string>
#include <vector>

namespace Tsumiki {

// Yields the characters of a Shift_JIS byte string one after the other, split by
// sjisCharLength; a lone lead byte at the end is dropped. Keeps its own copy of the text.
class TSjisCharSeparator {
 public:
  explicit TSjisCharSeparator(std::string text);

  // The next character in `character`; false (and `character` untouched) at the end.
  bool next(std::string& character);

  // Every character of `text`, in order.
  static std::vector<std::string> split(const std::string& text);

 private:
  std::string text;
  size_t position = 0;
};

}  // namespace Tsumiki
