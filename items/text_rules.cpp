#include "items/text_rules.h"

#include <sstream>

namespace Tsumiki {

namespace {

std::optional<int> readInBase(const std::string& text, std::ios_base& (*base)(std::ios_base&)) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  int number = 0;
  in >> base >> number;
  if (in.fail()) return std::nullopt;
  return number;
}

}  // namespace

std::optional<int> readHex(const std::string& text) { return readInBase(text, std::hex); }

std::optional<int> readDecimal(const std::string& text) { return readInBase(text, std::dec); }

std::optional<bool> readBool(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  bool value = false;
  in >> std::boolalpha >> value;
  if (in.fail()) return std::nullopt;
  return value;
}

}  // namespace Tsumiki
