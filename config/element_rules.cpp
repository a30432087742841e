#include "config/element_rules.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "items/holder.h"
#include "items/text_rules.h"
#include "text/cp932.h"
#include "text/dictionary_encoding.h"

namespace Tsumiki {
namespace {

std::string shown(const std::string& sjis) { return cp932ToUtf8Escaped(sjis); }

std::string quoted(const std::string& name, const std::string& value) {
  return name + "=\"" + shown(value) + "\"";
}

std::string trimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return std::string();
  return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

// Whether `text` is a hexadecimal number and nothing else (an optional 0x prefix allowed).
bool wholeHex(const std::string& text) {
  std::string digits = trimmed(text);
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    digits.erase(0, 2);
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
  });
}

bool wholeDecimal(const std::string& text) {
  std::string digits = trimmed(text);
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.erase(0, 1);
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

std::string hexText(int code) {
  static const char digits[] = "0123456789abcdef";
  return std::string("0x") + digits[code >> 4 & 15] + digits[code & 15];
}

// A key code; "other" too when `otherWord`.
std::optional<std::string> keyCodeFinding(const TAttributeEntry& attribute,
                                          const std::string& value, bool otherWord) {
  if (otherWord && toLowerAscii(value) == "other") return std::nullopt;
  const std::optional<int> number = readHex(toLowerAscii(value));
  if (!number || *number < 1 || *number > 255)
    return quoted(attribute.name, value) +
           " is no key code (1 to ff in hexadecimal): " + attribute.otherwise;
  if (!wholeHex(value))
    return quoted(attribute.name, value) + " is read as " + hexText(*number) +
           " (the hexadecimal digits at its start)";
  return std::nullopt;
}

// A word from a fixed set (compared lower-cased).
std::optional<std::string> wordFinding(const TAttributeEntry& attribute, const std::string& value) {
  const std::string lowered = toLowerAscii(value);
  const std::vector<std::string>& words = attribute.words;
  for (const std::string& word : words)
    if (lowered == word) return std::nullopt;
  std::string choices;
  for (size_t i = 0; i < words.size(); ++i)
    choices += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + ("\"" + words[i] + "\"");
  return quoted(attribute.name, value) + " is not " + choices + ": " + attribute.otherwise;
}

std::optional<std::string> countFinding(const TAttributeEntry& attribute,
                                        const std::string& value) {
  const std::optional<int> number = readDecimal(value);
  if (!number) return quoted(attribute.name, value) + " is no number: " + attribute.otherwise;
  if (!wholeDecimal(value))
    return quoted(attribute.name, value) + " is read as " + std::to_string(*number);
  return std::nullopt;
}

std::optional<std::string> statusNameFinding(const TAttributeEntry& attribute,
                                             const std::string& value) {
  const std::string lowered = toLowerAscii(value);
  if (lowered == "all" || lowered == "headwordexists" ||
      lowered == "currentequalsecondfromlasttime")
    return std::nullopt;
  const std::optional<int> number = readDecimal(value);
  if (!number || *number < 0 || static_cast<unsigned>(*number) > THolder::kMaxStatusIndex)
    return quoted(attribute.name, value) +
           " names no status value (a number from 0, \"all\", \"headwordexists\" or "
           "\"currentequalsecondfromlasttime\"): " +
           attribute.otherwise;
  if (!wholeDecimal(value))
    return quoted(attribute.name, value) + " is read as status " + std::to_string(*number);
  return std::nullopt;
}

std::optional<std::string> candidateIndexFinding(const TAttributeEntry& attribute,
                                                 const std::string& value) {
  const std::string lowered = toLowerAscii(value);
  if (lowered == "asis" || lowered == "katakana") return std::nullopt;
  const std::optional<int> number = readDecimal(value);
  if (!number)
    return quoted(attribute.name, value) +
           " is no number, \"asis\" or \"katakana\": " + attribute.otherwise;
  if (!wholeDecimal(value))
    return quoted(attribute.name, value) + " is read as candidate " + std::to_string(*number);
  if (*number < -2)
    return quoted(attribute.name, value) + " chooses nothing: the key types nothing";
  return std::nullopt;
}

std::optional<std::string> valueFinding(const TAttributeEntry& attribute,
                                        const std::string& value) {
  switch (attribute.kind) {
    case TValueKind::Text:
    case TValueKind::TableRef:
    case TValueKind::CompositionRef:
    case TValueKind::File:
      return std::nullopt;
    case TValueKind::KeyCode:
      return keyCodeFinding(attribute, value, false);
    case TValueKind::KeyCodeOrOther:
      return keyCodeFinding(attribute, value, true);
    case TValueKind::Word:
      return wordFinding(attribute, value);
    case TValueKind::Hex:
      if (readHex(toLowerAscii(value))) return std::nullopt;
      return quoted(attribute.name, value) + " is no hexadecimal number: " + attribute.otherwise;
    case TValueKind::Count:
      return countFinding(attribute, value);
    case TValueKind::StatusName:
      return statusNameFinding(attribute, value);
    case TValueKind::CandidateIndex:
      return candidateIndexFinding(attribute, value);
    case TValueKind::Encoding:
      if (dictionaryEncodingNamed(value)) return std::nullopt;
      return quoted(attribute.name, value) +
             " is not \"shift_jis\", \"euc-jp\" or \"utf-8\": " + attribute.otherwise;
  }
  return std::nullopt;
}

// Letters to change, add or drop to turn one name into the other (names are short).
size_t distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1 : 0)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string unknownAttribute(const TElementEntry& element, const std::string& name) {
  std::string message = "\"" + shown(name) + "\" is no attribute of " + element.name;
  if (element.attributes.empty()) return message + " (it takes none): ignored";
  const std::string compared =
      element.attributeCase == TNameCase::AnyCase ? toLowerAscii(name) : name;
  std::string known;
  std::string closest;
  size_t best = 3;  // at most two letters off
  for (const TAttributeEntry& attribute : element.attributes) {
    known += (known.empty() ? "" : ", ") + attribute.name;
    const std::string& candidate = attribute.name;
    // A name that differs in letter case only is told apart from a misspelt one.
    size_t d = toLowerAscii(name) == toLowerAscii(candidate) ? 0 : distance(compared, candidate);
    if (d < best) best = d, closest = candidate;
  }
  if (best == 0) return message + " (names are compared as written: \"" + closest + "\"): ignored";
  if (!closest.empty()) return message + " (did you mean \"" + closest + "\"?): ignored";
  return message + " (it takes " + known + "): ignored";
}

}  // namespace

std::optional<std::string> attributeFinding(const TElementEntry& element, const std::string& name,
                                            const std::string& value) {
  if (const TAttributeEntry* attribute = findAttribute(element, name))
    return valueFinding(*attribute, value);
  return unknownAttribute(element, name);
}

}  // namespace Tsumiki
