#include "config/element_rules.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <vector>

#include "items/holder.h"
#include "items/text_rules.h"
#include "text/cp932.h"
#include "text/dictionary_encoding.h"

namespace Tsumiki {
namespace {

// A value's verdict: nothing when understood, else what the element does with it.
using ValueRule = std::function<std::optional<std::string>(const std::string& value)>;

struct AttributeRule {
  const char* name;  // as the element compares it
  ValueRule value;   // empty: any value
};

struct ElementRule {
  bool anyCase;  // attribute names lower-cased before comparing
  std::vector<AttributeRule> attributes;
};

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

// A key code: `otherWord` allows "other"; `instead` says what happens to one not understood.
ValueRule keyCode(const char* attribute, bool otherWord, const char* instead) {
  return [=](const std::string& value) -> std::optional<std::string> {
    if (otherWord && toLowerAscii(value) == "other") return std::nullopt;
    const std::optional<int> number = readHex(toLowerAscii(value));
    if (!number || *number < 1 || *number > 255)
      return quoted(attribute, value) + " is no key code (1 to ff in hexadecimal): " + instead;
    if (!wholeHex(value))
      return quoted(attribute, value) + " is read as " + hexText(*number) +
             " (the hexadecimal digits at its start)";
    return std::nullopt;
  };
}

// A word from a fixed set (compared lower-cased).
ValueRule oneOf(const char* attribute, std::vector<std::string> words, std::string instead) {
  return [=](const std::string& value) -> std::optional<std::string> {
    const std::string lowered = toLowerAscii(value);
    for (const std::string& word : words)
      if (lowered == word) return std::nullopt;
    std::string choices;
    for (size_t i = 0; i < words.size(); ++i)
      choices += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + ("\"" + words[i] + "\"");
    return quoted(attribute, value) + " is not " + choices + ": " + instead;
  };
}

ValueRule decimal(const char* attribute, std::string instead) {
  return [=](const std::string& value) -> std::optional<std::string> {
    const std::optional<int> number = readDecimal(value);
    if (!number) return quoted(attribute, value) + " is no number: " + instead;
    if (!wholeDecimal(value))
      return quoted(attribute, value) + " is read as " + std::to_string(*number);
    return std::nullopt;
  };
}

ValueRule statusName() {
  return [](const std::string& value) -> std::optional<std::string> {
    const std::string lowered = toLowerAscii(value);
    if (lowered == "all" || lowered == "headwordexists" ||
        lowered == "currentequalsecondfromlasttime")
      return std::nullopt;
    const std::optional<int> number = readDecimal(value);
    if (!number || *number < 0 || static_cast<unsigned>(*number) > THolder::kMaxStatusIndex)
      return quoted("name", value) +
             " names no status value (a number from 0, \"all\", \"headwordexists\" or "
             "\"currentequalsecondfromlasttime\"): the condition never holds and setstatus "
             "writes nothing";
    if (!wholeDecimal(value))
      return quoted("name", value) + " is read as status " + std::to_string(*number);
    return std::nullopt;
  };
}

ValueRule sendIndex() {
  return [](const std::string& value) -> std::optional<std::string> {
    const std::string lowered = toLowerAscii(value);
    if (lowered == "asis" || lowered == "katakana") return std::nullopt;
    const std::optional<int> number = readDecimal(value);
    if (!number)
      return quoted("index", value) +
             " is no number, \"asis\" or \"katakana\": the key types candidate 0";
    if (!wholeDecimal(value))
      return quoted("index", value) + " is read as candidate " + std::to_string(*number);
    if (*number < -2) return quoted("index", value) + " chooses nothing: the key types nothing";
    return std::nullopt;
  };
}

ValueRule encodingName() {
  return [](const std::string& value) -> std::optional<std::string> {
    if (dictionaryEncodingNamed(value)) return std::nullopt;
    return quoted("encoding", value) +
           " is not \"shift_jis\", \"euc-jp\" or \"utf-8\": the files are read as Shift_JIS";
  };
}

const std::map<std::string, ElementRule>& rules() {
  static const std::map<std::string, ElementRule> table = [] {
    std::map<std::string, ElementRule> r;
    const ValueRule any;
    const std::vector<std::string> boolean = {"true", "false"};
    r["configuration"] = {false, {}};
    r["table"] = {false, {{"id", any}}};
    r["keyevent"] = {
        true,
        {{"code", keyCode("code", true, "the event applies to every key")},
         {"iskeyup", oneOf("iskeyup", boolean, "the event acts on key-down only")},
         {"dootherkey", oneOf("dootherkey", boolean,
                              "acts as \"false\": the table's \"other\" events never run")}}};
    auto modifier = [](const char* attribute) {
      return oneOf(attribute, {"forceup", "forcedown"}, "the modifier is held down");
    };
    r["sendkey"] = {true,
                    {{"code", keyCode("code", false, "the key being handled is sent")},
                     {"iskeyup", oneOf("iskeyup", boolean, "the key is pressed only")},
                     {"shift", modifier("shift")},
                     {"ctrl", modifier("ctrl")},
                     {"alt", modifier("alt")},
                     {"kana", modifier("kana")},
                     {"guideword", any},
                     {"fontcolor", [](const std::string& value) -> std::optional<std::string> {
                        if (readHex(toLowerAscii(value))) return std::nullopt;
                        return quoted("fontcolor", value) + " is no hexadecimal number: ignored";
                      }}}};
    r["usetable"] = {false, {{"idref", any}}};
    r["changetable"] = {false, {{"idref", any}}};
    r["valuestatus"] = {
        true,
        {{"name", statusName()},
         {"value",
          oneOf("value", boolean, "the condition never holds and setstatus writes nothing")}}};
    r["setstatus"] = {false, {}};
    r["executeif"] = {false, {}};
    r["showframe"] = {false, {}};
    r["hideframe"] = {false, {}};
    r["showregistframe"] = {false, {}};
    r["appropriateword"] = {false, {{"id", any}}};
    r["skkdictionary"] = {
        false,
        {{"href", any},
         {"locale", any},
         {"Locale", any},
         {"encoding", encodingName()},
         {"annotations", oneOf("annotations", {"drop", "keep"}, "the annotations are kept")}}};
    r["learningdictionary"] = {false,
                               {{"href", any},
                                {"maxcount", decimal("maxcount", "the ceiling stays 65535")},
                                {"MaxCount", decimal("MaxCount", "the ceiling stays 65535")}}};
    r["storelearndicwithnext"] = {false, {}};
    r["storelearningdictionarywithnext"] = {false, {}};
    r["sendimeword"] = {true, {{"index", sendIndex()}, {"idref", any}}};
    r["inputime"] = {true, {{"input", any}, {"idref", any}}};
    for (const char* name : {"deleteimeheadword", "deleteimefirsttoken", "deleteimelasttoken",
                             "changeimelasttokentodakuon", "changeimelasttokentohandakuon"})
      r[name] = {false, {{"idref", any}}};
    r["setglobalimestatus"] = {true,
                               {{"status", oneOf("status", {"on", "off", "alphanumeric", "native"},
                                                 "the action does nothing")}}};
    r["inputglobalime"] = {true, {{"input", any}}};
    return r;
  }();
  return table;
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

std::string unknownAttribute(const std::string& element, const ElementRule& rule,
                             const std::string& name) {
  std::string message = "\"" + shown(name) + "\" is no attribute of " + element;
  if (rule.attributes.empty()) return message + " (it takes none): ignored";
  const std::string compared = rule.anyCase ? toLowerAscii(name) : name;
  std::string known;
  std::string closest;
  size_t best = 3;  // at most two letters off
  for (const AttributeRule& attribute : rule.attributes) {
    known += (known.empty() ? "" : ", ") + std::string(attribute.name);
    const std::string candidate = attribute.name;
    // A name that differs in letter case only is told apart from a misspelt one.
    size_t d = toLowerAscii(name) == toLowerAscii(candidate) ? 0 : distance(compared, candidate);
    if (d < best) best = d, closest = candidate;
  }
  if (best == 0) return message + " (names are compared as written: \"" + closest + "\"): ignored";
  if (!closest.empty()) return message + " (did you mean \"" + closest + "\"?): ignored";
  return message + " (it takes " + known + "): ignored";
}

}  // namespace

std::optional<std::string> attributeFinding(const std::string& element, const std::string& name,
                                            const std::string& value) {
  auto found = rules().find(element);
  if (found == rules().end()) return std::nullopt;
  const ElementRule& rule = found->second;
  const std::string compared = rule.anyCase ? toLowerAscii(name) : name;
  for (const AttributeRule& attribute : rule.attributes) {
    if (compared != attribute.name) continue;
    if (!attribute.value) return std::nullopt;
    return attribute.value(value);
  }
  return unknownAttribute(element, rule, name);
}

bool keepsChild(const std::string& parent, const std::string& child) {
  if (parent == "configuration") return child == "table" || child == "appropriateword";
  if (parent == "table") return child == "keyevent";
  if (parent == "keyevent" || parent == "executeif") return true;
  if (parent == "valuestatus" || parent == "setstatus") return child == "valuestatus";
  if (parent == "appropriateword") return child == "skkdictionary" || child == "learningdictionary";
  return false;
}

std::optional<std::string> missingAttributeFinding(const std::string& element,
                                                   const std::string& attribute) {
  if (element == "valuestatus" && attribute == "name")
    return std::string(
        "valuestatus without \"name\": as a condition it never holds, in setstatus it writes "
        "nothing");
  if (element == "valuestatus" && attribute == "value")
    return std::string(
        "valuestatus without \"value\": as a condition it never holds, in setstatus it writes "
        "nothing");
  if (element == "sendimeword" && attribute == "index")
    return std::string("sendimeword without \"index\": the key types candidate 0");
  if ((element == "usetable" || element == "changetable") && attribute == "idref")
    return element + " without \"idref\": it does nothing";
  if (element == "skkdictionary" && attribute == "href")
    return std::string("skkdictionary without \"href\": it reads no file");
  return std::nullopt;
}

}  // namespace Tsumiki
