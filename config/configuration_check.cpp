#include "config/configuration_check.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "config/element_rules.h"
#include "items/text_rules.h"
#include "text/cp932.h"

namespace Tsumiki {
namespace {

std::string shown(const std::string& sjis) { return cp932ToUtf8Escaped(sjis); }

std::string position(long line, long column) {
  return std::to_string(line) + ":" + std::to_string(column);
}

TFinding at(const TElementRead& read, std::string message) {
  return TFinding{read.line, read.column, std::move(message)};
}

enum Edges { kNone = 0, kDown = 1, kUp = 2 };

}  // namespace

void TConfigurationCheck::elementStarted(const TElementRead& element) {
  Node node;
  node.read = element;
  node.entry = findElement(element.name);
  node.parent = open.empty() ? -1 : open.back();
  const int index = static_cast<int>(nodes.size());
  if (node.parent >= 0) nodes[static_cast<size_t>(node.parent)].children.push_back(index);
  nodes.push_back(std::move(node));
  open.push_back(index);
}

void TConfigurationCheck::elementEnded() {
  if (!open.empty()) open.pop_back();
}

const std::string* TConfigurationCheck::attribute(const Node& node, const std::string& name) const {
  const bool anyCase = node.entry && node.entry->attributeCase == TNameCase::AnyCase;
  const std::string* found = nullptr;
  for (const auto& [given, value] : node.read.attributes)
    if ((anyCase ? toLowerAscii(given) : given) == name) found = &value;
  return found;
}

void TConfigurationCheck::elementFindings(const Node& node, std::vector<TFinding>& out) const {
  const TElementRead& read = node.read;
  if (!node.entry) return;  // the reader makes no element it does not know
  const TElementEntry& entry = *node.entry;
  for (const auto& [name, value] : read.attributes)
    if (auto finding = attributeFinding(entry, name, value))
      out.push_back(at(read, read.name + ": " + *finding));
  for (const TAttributeEntry& wanted : entry.attributes) {
    if (wanted.without.empty() || attribute(node, wanted.name)) continue;
    if (read.name == "valuestatus" && wanted.name == "value") {
      // This one built-in fact is tested without a value.
      const std::string* status = attribute(node, "name");
      if (status && toLowerAscii(*status) == "currentequalsecondfromlasttime") continue;
    }
    out.push_back(at(read, read.name + " without \"" + wanted.name + "\": " + wanted.without));
  }
  if (node.parent >= 0) {
    const Node& parent = nodes[static_cast<size_t>(node.parent)];
    if (parent.entry && !keepsChild(*parent.entry, read.name))
      out.push_back(at(read, read.name + " inside " + parent.read.name +
                                 " is dropped: " + parent.read.name + " does not keep it"));
  }
  for (const TLoadNote& note : read.notes) out.push_back(at(read, note.text));
}

void TConfigurationCheck::tableFindings(std::vector<TFinding>& out) const {
  if (nodes.empty()) return;
  const Node& root = nodes.front();
  std::map<std::string, int> tableById;  // the first table of each id: what idrefs reach
  int start = -1;
  for (int child : root.children) {
    const Node& node = nodes[static_cast<size_t>(child)];
    if (node.read.name != "table") continue;
    const std::string* id = attribute(node, "id");
    if (!id) {
      out.push_back(at(node.read, "table without \"id\": no key can make it current"));
      continue;
    }
    auto [first, isNew] = tableById.emplace(*id, child);
    if (!isNew) {
      const Node& earlier = nodes[static_cast<size_t>(first->second)];
      out.push_back(at(node.read, "a second table with id \"" + shown(*id) +
                                      "\" (the first is at " +
                                      position(earlier.read.line, earlier.read.column) +
                                      "): changetable and usetable reach the first"));
    }
    if (*id == "normal" || *id == "Normal") start = child;
  }
  if (start < 0) {
    out.push_back(
        at(root.read, "no table has the id \"normal\" (or \"Normal\"): no key does anything"));
    return;
  }
  // The program holds every keyboard: a start table without an event for every key leaves
  // the applications without the keys it does not name.
  const Node& startTable = nodes[static_cast<size_t>(start)];
  const bool passesOthers =
      std::any_of(startTable.children.begin(), startTable.children.end(), [&](int e) {
        const Node& event = nodes[static_cast<size_t>(e)];
        if (event.read.name != "keyevent") return false;
        const std::string* code = attribute(event, "code");
        return !code || toLowerAscii(*code) == "other" || code->empty() ||
               !std::isxdigit(static_cast<unsigned char>((*code)[0]));
      });
  if (!passesOthers)
    out.push_back(at(startTable.read,
                     "the start table has no \"other\" event: every key it has no event for "
                     "is held back from the applications (<keyevent code=\"other\" "
                     "iskeyup=\"false\"><sendkey iskeyup=\"false\"/></keyevent> lets them "
                     "through)"));
  // Tables the start table leads to through changetable and usetable, at any depth.
  std::set<int> reached = {start};
  std::vector<int> pending = {start};
  while (!pending.empty()) {
    const int table = pending.back();
    pending.pop_back();
    std::vector<int> walk = nodes[static_cast<size_t>(table)].children;
    while (!walk.empty()) {
      const Node& node = nodes[static_cast<size_t>(walk.back())];
      walk.pop_back();
      walk.insert(walk.end(), node.children.begin(), node.children.end());
      if (!node.entry) continue;
      for (const TAttributeEntry& reference : node.entry->attributes) {
        const std::string* idref = attribute(node, reference.name);
        if (reference.kind != TValueKind::TableRef || !idref) continue;
        auto target = tableById.find(*idref);
        if (target != tableById.end() && reached.insert(target->second).second)
          pending.push_back(target->second);
      }
    }
  }
  for (const auto& [id, table] : tableById) {
    if (reached.count(table)) continue;
    const Node& node = nodes[static_cast<size_t>(table)];
    out.push_back(at(node.read, "table \"" + shown(id) +
                                    "\" is never current: no changetable or usetable that "
                                    "the start table leads to names it"));
  }
}

void TConfigurationCheck::referenceFindings(std::vector<TFinding>& out) const {
  if (nodes.empty()) return;
  std::set<std::string> tables;
  std::vector<std::string> compositions;
  for (int child : nodes.front().children) {
    const Node& node = nodes[static_cast<size_t>(child)];
    const std::string* id = attribute(node, "id");
    if (node.read.name == "table" && id) tables.insert(*id);
    if (node.read.name == "appropriateword") compositions.push_back(id ? *id : std::string());
  }
  for (const Node& node : nodes) {
    if (!node.entry) continue;
    const std::string& name = node.read.name;
    for (const TAttributeEntry& reference : node.entry->attributes) {
      const std::string* idref = attribute(node, reference.name);
      if (!idref) continue;
      const std::string given = reference.name + "=\"" + shown(*idref) + "\"";
      if (reference.kind == TValueKind::TableRef && !tables.count(*idref)) {
        out.push_back(
            at(node.read, name + ": " + given + " names no table: the action does nothing"));
      } else if (reference.kind == TValueKind::CompositionRef && !idref->empty() &&
                 std::find(compositions.begin(), compositions.end(), *idref) ==
                     compositions.end()) {
        std::string instead =
            compositions.empty() ? "there is none, so it works on an empty one"
            : compositions.size() == 1
                ? "the only one, \"" + shown(compositions.front()) + "\", is used"
                : "the first one, \"" + shown(compositions.front()) + "\", is used";
        out.push_back(at(node.read, name + ": " + given + " names no appropriateword: " + instead));
      }
    }
  }
}

void TConfigurationCheck::hiddenOtherFindings(std::vector<TFinding>& out) const {
  if (nodes.empty()) return;
  auto edgesOf = [&](const Node& event) {
    const std::string* up = attribute(event, "iskeyup");
    if (!up) return kDown | kUp;
    return toLowerAscii(*up) == "true" ? int(kUp) : int(kDown);
  };
  auto isOther = [&](const Node& event) {
    const std::string* code = attribute(event, "code");
    return code && toLowerAscii(*code) == "other";
  };
  for (int child : nodes.front().children) {
    const Node& table = nodes[static_cast<size_t>(child)];
    if (table.read.name != "table") continue;
    int otherEdges = kNone;
    for (int e : table.children) {
      const Node& event = nodes[static_cast<size_t>(e)];
      if (event.read.name == "keyevent" && isOther(event)) otherEdges |= edgesOf(event);
    }
    if (otherEdges == kNone) continue;
    for (int e : table.children) {
      const Node& event = nodes[static_cast<size_t>(e)];
      if (event.read.name != "keyevent" || isOther(event) || attribute(event, "dootherkey") ||
          event.children.empty() || !(edgesOf(event) & otherEdges))
        continue;
      const bool onlyKeyEvents =
          std::all_of(event.children.begin(), event.children.end(),
                      [&](int c) { return nodes[static_cast<size_t>(c)].read.name == "keyevent"; });
      if (onlyKeyEvents)
        out.push_back(at(event.read,
                         "keyevent: the key event inside it reports the key handled, so the "
                         "table's \"other\" events never run for this key (dootherkey=\"true\" "
                         "lets them run)"));
    }
  }
}

std::vector<TFinding> TConfigurationCheck::findings() const {
  std::vector<TFinding> out;
  for (const Node& node : nodes) elementFindings(node, out);
  tableFindings(out);
  referenceFindings(out);
  hiddenOtherFindings(out);
  std::stable_sort(out.begin(), out.end(), [](const TFinding& a, const TFinding& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  return out;
}

std::string findingLine(const std::string& file, const TFinding& finding) {
  std::string where = file;
  if (finding.line > 0) where += ":" + position(finding.line, finding.column);
  return where + ": warning: " + finding.message;
}

}  // namespace Tsumiki
