// The element table and the items' own attribute parsing agree. Each item is judged only by
// what it does: it is loaded, with the attributes under test, into every place of one small
// configuration where an element can stand, keys are run through it, and everything the
// tree does or answers is written down. An attribute the table lists must change that
// record for some valid value of its kind; an attribute name the table does not give the
// element (any name another element takes, in any letter case) must leave it as it was. And
// a parent owns exactly the children its entry says it keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/pointer_cast.hpp>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/configuration_loader.h"
#include "config/element_registry.h"
#include "conversion/appropriate_word.h"
#include "conversion/base_dictionary.h"
#include "items/key_event.h"
#include "items/send_key.h"
#include "items/table.h"
#include "items/text_rules.h"
#include "platform/recording_desktop.h"
#include "tests/support/scratch_directory.h"
#include "text/cp932.h"

namespace Tsumiki {
namespace {

using Testing::ScratchDirectory;
using Attributes = std::vector<std::pair<std::string, std::string>>;

// Stands for the folder of the files below in attribute values.
constexpr char kFolder[] = "@FOLDER@";

std::string sj(const std::string& utf8) { return utf8ToCp932(utf8).value(); }

// Valid values of each kind, as a configuration author would write them; an attribute must
// react to at least one. The File one reads as an SKK dictionary and as a learning one.
std::vector<std::string> samples(const TAttributeEntry& attribute) {
  switch (attribute.kind) {
    case TValueKind::Text:
    case TValueKind::TableRef:
      return {"zz", "normal"};
    case TValueKind::CompositionRef:
      return {"zz", "w1"};
    case TValueKind::File:
      return {std::string(kFolder) + "/extra.txt", std::string(kFolder) + "/main.dic"};
    case TValueKind::KeyCode:
      return {"42", "10"};
    case TValueKind::KeyCodeOrOther:
      return {"42", "other"};
    case TValueKind::Word:
      return attribute.words;
    case TValueKind::Hex:
      return {"ff0000", "ff"};
    case TValueKind::Count:
      return {"1", "2"};
    case TValueKind::StatusName:
      return {"3", "all", "headwordexists", "currentequalsecondfromlasttime"};
    case TValueKind::CandidateIndex:
      return {"1", "katakana", "asis"};
    case TValueKind::Encoding:
      return {"shift_jis", "euc-jp", "utf-8"};
  }
  return {};
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string tag(const std::string& element, const Attributes& attributes,
                const std::string& folder) {
  std::string text = "<" + element;
  for (const auto& [name, value] : attributes)
    text += " " + name + "=\"" + replaced(value, kFolder, folder) + "\"";
  return text;
}

// The configuration with `element` in every place an element can stand: at the top, in a
// composition, in a table, as an action, as a condition and in a setstatus. Each copy has a
// sendkey inside for an element that keeps actions. The helper events never report a key
// handled, so the "other" event shows whether the element's own event did.
std::string world(const std::string& element, const Attributes& attributes,
                  const std::string& folder) {
  const bool root = element == "configuration";
  const std::string slot = root
                               ? ""
                               : tag(element, attributes, folder) +
                                     R"(><sendkey code="33" guideword="child"/></)" + element + ">";
  return replaced(replaced(std::string(root ? tag(element, attributes, folder) : "<configuration") +
                               R"(>
  @SLOT@
  <appropriateword id="w1">@SLOT@<skkdictionary href="@FOLDER@/main.dic"/></appropriateword>
  <appropriateword id="zz"><skkdictionary href="@FOLDER@/main.dic"/></appropriateword>
  <table id="normal">
    @SLOT@
    <keyevent dootherkey="true">@SLOT@</keyevent>
    <keyevent dootherkey="true"><executeif>@SLOT@<sendkey code="51"/></executeif>
      <setstatus>@SLOT@</setstatus></keyevent>
    <keyevent code="other"><sendkey code="39" guideword="other"/></keyevent>
  </table>
  <table id="zz"><keyevent><sendkey code="5a" guideword="zz"/></keyevent></table>
</configuration>)",
                           "@SLOT@", slot),
                  kFolder, folder);
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string shown(const std::string& sjis) { return cp932ToUtf8Escaped(sjis); }

// What the tree made from `element` does: the effects, tables, statuses, compositions and
// guide words after each of a run of keys, with the modifiers up or (when `held`) down.
std::string run(const std::string& element, const Attributes& attributes, bool held) {
  static const ScratchDirectory folder("tsumiki-element-");
  EXPECT_FALSE(folder.path().empty()) << "no scratch folder";
  writeFile(folder.path() + "/main.dic",
            sj(";; okuri-nasi entries.\nか /蚊;mosquito/可/\nかは /河;river/川/皮/\n"));
  // Anew each time: a learning dictionary given it saves into it.
  writeFile(folder.path() + "/extra.txt", sj("かは /側;side\\3/皮\\5/\n"));
  RecordingDesktop desktop;
  ScopedDesktop installed(desktop);
  for (int modifier : {0x10, 0x11, 0x12, 0x15}) desktop.setKeyState(modifier, held);
  TConfigurationLoad load =
      loadConfigurationText(sj(world(element, attributes, folder.path())), "world.xml");
  if (!load.holder) {
    ADD_FAILURE() << element << " does not load: " << load.error;
    return load.error;
  }
  THolder& holder = *load.holder;
  const char* const compositions[] = {"", "w1", "zz"};
  for (const char* id : compositions) {
    if (auto word = findAppropriateWord(holder, id)) {
      word->addToken(sj("か"));
      word->addToken(sj("は"));
    }
  }
  std::ostringstream out;
  auto state = [&] {
    for (const DesktopEffect& effect : desktop.effects()) out << effect.describe(shown) << "; ";
    desktop.clear();
    out << "table " << holder.getCurrentTableId() << "/" << holder.getSecondPreviousTableId();
    out << " status ";
    for (unsigned i = 0; i < holder.statusCount(); ++i) out << holder.getStatus(i);
    for (const char* id : compositions)
      if (auto word = findAppropriateWord(holder, id))
        out << " [" << shown(word->headword()) << "]";
    for (int code : {0x41, 0x42})
      for (int kind : {Down, Up})
        out << " '" << shown(holder.getCurrentGuideWord(code, kind)) << "'";
    out << "\n";
  };
  const std::pair<int, int> keys[] = {{0x41, Down}, {0x41, Up},   {0x42, Down},
                                      {0x42, Up},   {0x41, Down}, {0x41, Up}};
  for (const auto& [code, kind] : keys) {
    out << holder.handleKey(code, kind) << " ";
    state();
  }
  holder.changeTable("zz");
  state();
  for (const char* id : compositions) {
    auto word = findAppropriateWord(holder, id);
    if (!word) continue;
    word->addToken(sj("か"));
    word->addToken(sj("は"));
    out << id << ":";
    for (int index : {0, 1, 2, 3, 4, TAppropriateWord::kKatakana})
      out << " " << shown(word->wordText(index));
    out << "\n";
  }
  return out.str();
}

// What the item's own accessors answer once given `attributes`.
std::string accessors(const TElementEntry& entry, const Attributes& attributes) {
  boost::shared_ptr<TItem> item(entry.create());
  for (const auto& [name, value] : attributes)
    if (value.find(kFolder) == std::string::npos) item->setAttribute(name, value);
  std::ostringstream out;
  if (auto key = boost::dynamic_pointer_cast<TSendKey>(item)) out << key->getFontColor();
  if (auto event = boost::dynamic_pointer_cast<TKeyEvent>(item))
    out << event->getCode() << event->firesOnDown() << event->firesOnUp();
  if (auto table = boost::dynamic_pointer_cast<TTable>(item)) out << table->getId();
  if (auto word = boost::dynamic_pointer_cast<TAppropriateWord>(item)) out << word->getId();
  if (auto dictionary = boost::dynamic_pointer_cast<TBaseDictionary>(item))
    out << dictionary->getLocale();
  return out.str();
}

std::string observe(const TElementEntry& entry, const Attributes& attributes) {
  return accessors(entry, attributes) + "\n" + run(entry.name, attributes, false) +
         run(entry.name, attributes, true);
}

// The first valid value of every attribute of `entry` but those named like `except` in any
// letter case (an element may take two spellings of one attribute).
Attributes others(const TElementEntry& entry, const std::string& except) {
  Attributes given;
  for (const TAttributeEntry& attribute : entry.attributes)
    if (toLowerAscii(attribute.name) != toLowerAscii(except))
      given.emplace_back(attribute.name, samples(attribute).front());
  return given;
}

Attributes with(std::string name, std::string value, const Attributes& rest) {
  Attributes given = {{std::move(name), std::move(value)}};
  given.insert(given.end(), rest.begin(), rest.end());
  return given;
}

std::string upper(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

TEST(ElementTable, EveryListedAttributeChangesWhatItsItemDoes) {
  for (std::size_t i = 0; i < elementEntryCount(); ++i) {
    const TElementEntry& entry = elementEntries()[i];
    for (const TAttributeEntry& attribute : entry.attributes) {
      SCOPED_TRACE(std::string(entry.name) + " " + attribute.name);
      const Attributes rest = others(entry, attribute.name);
      const std::string without = observe(entry, rest);
      std::string taken;  // a value the item reacts to
      for (const std::string& value : samples(attribute)) {
        if (observe(entry, with(attribute.name, value, rest)) != without) {
          taken = value;
          break;
        }
      }
      ASSERT_FALSE(taken.empty()) << "the item ignores it with every value of its kind";
      // The same in capitals: the same item where names are compared in any case, else none.
      const std::string written = observe(entry, with(attribute.name, taken, rest));
      const std::string capitals = observe(entry, with(upper(attribute.name), taken, rest));
      if (entry.attributeCase == TNameCase::AnyCase) {
        EXPECT_EQ(capitals, written) << "written in capitals, " << taken << " is not taken";
      } else if (!findAttribute(entry, upper(attribute.name))) {
        EXPECT_EQ(capitals, without) << "written in capitals, " << taken << " is taken";
      }
    }
  }
}

TEST(ElementTable, NamesAnElementDoesNotListChangeNothing) {
  // Every name some element takes, in the spellings an author might use (lower case,
  // capitals, one capital letter, the first and one more), with the values that matter to
  // the elements that take it.
  std::map<std::string, std::vector<std::string>> tried = {{"nonsense", {"zz"}}};
  for (std::size_t i = 0; i < elementEntryCount(); ++i)
    for (const TAttributeEntry& attribute : elementEntries()[i].attributes) {
      const std::string lower = toLowerAscii(attribute.name);
      std::vector<std::string> names = {attribute.name, lower, upper(lower)};
      for (std::size_t one = 0; one < lower.size(); ++one) {
        std::string name = lower;
        name[one] = upper(name.substr(one, 1))[0];
        names.push_back(name);
        if (one > 0) names.push_back(upper(name.substr(0, 1)) + name.substr(1));
      }
      for (const std::string& name : names)
        for (const std::string& value : samples(attribute)) {
          std::vector<std::string>& values = tried[name];
          if (std::find(values.begin(), values.end(), value) == values.end())
            values.push_back(value);
        }
    }
  for (std::size_t i = 0; i < elementEntryCount(); ++i) {
    const TElementEntry& entry = elementEntries()[i];
    const Attributes all = others(entry, "");
    const std::string as = observe(entry, all);
    // The names it does not take, each with the values that differ from what the element was
    // given under a name of the same letters (so that taking it would show).
    std::map<std::string, std::vector<std::string>> left;
    for (const auto& [name, values] : tried) {
      if (findAttribute(entry, name)) continue;
      for (const std::string& value : values) {
        const bool given = std::any_of(all.begin(), all.end(), [&](const auto& attribute) {
          return toLowerAscii(attribute.first) == toLowerAscii(name) && attribute.second == value;
        });
        if (!given) left[name].push_back(value);
      }
    }
    // All of them at once, one value each round, before the ones it takes (an item may act on
    // an attribute at once) and after them (a later value would win); a round that changes
    // something is taken apart to name the culprit.
    for (std::size_t round = 0; round < 2 * tried.size(); ++round) {
      const bool first = round % 2 == 0;
      Attributes extras;
      for (const auto& [name, values] : left)
        if (round / 2 < values.size()) extras.emplace_back(name, values[round / 2]);
      if (extras.empty()) break;
      auto around = [&](const Attributes& some) {
        Attributes given = first ? some : all;
        given.insert(given.end(), first ? all.begin() : some.begin(),
                     first ? all.end() : some.end());
        return given;
      };
      if (observe(entry, around(extras)) == as) continue;
      bool named = false;
      for (const auto& extra : extras) {
        if (observe(entry, around({extra})) == as) continue;
        ADD_FAILURE() << entry.name << " takes " << extra.first << "=\"" << extra.second << "\"";
        named = true;
      }
      if (!named) ADD_FAILURE() << entry.name << " takes some of the names it does not list";
    }
  }
}

TEST(ElementTable, EveryParentKeepsTheChildrenItsEntryNamesAndNoOthers) {
  // A kept child is owned by its parent; one that is dropped goes with its last owner here.
  for (std::size_t p = 0; p < elementEntryCount(); ++p) {
    const TElementEntry& parentEntry = elementEntries()[p];
    for (std::size_t c = 0; c < elementEntryCount(); ++c) {
      const TElementEntry& childEntry = elementEntries()[c];
      boost::shared_ptr<TItem> parent(parentEntry.create());
      boost::shared_ptr<TItem> child(childEntry.create());
      const boost::weak_ptr<TItem> watched = child;
      parent->addChild(child);
      child.reset();
      EXPECT_EQ(!watched.expired(), keepsChild(parentEntry, childEntry.name))
          << parentEntry.name << " with " << childEntry.name << " inside";
    }
  }
}

}  // namespace
}  // namespace Tsumiki
