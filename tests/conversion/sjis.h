// Tests write their texts in UTF-8; the engine works in Shift_JIS.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp932.h"

namespace Tsumiki {

inline std::string sj(const std::string& utf8) {
  auto converted = utf8ToCp932(utf8);
  if (!converted) ADD_FAILURE() << "no Shift_JIS form: " << utf8;
  return converted.value_or(std::string());
}

inline std::vector<std::string> sjList(const std::vector<std::string>& utf8) {
  std::vector<std::string> out;
  for (const auto& text : utf8) out.push_back(sj(text));
  return out;
}

// For readable failure messages.
inline std::vector<std::string> utf(const std::vector<std::string>& sjis) {
  std::vector<std::string> out;
  for (const auto& text : sjis) out.push_back(cp932ToUtf8Escaped(text));
  return out;
}

}  // namespace Tsumiki
