#include "config/element_registry.h"

#include <algorithm>
#include <boost/make_shared.hpp>

#include "conversion/appropriate_word.h"
#include "conversion/composition_actions.h"
#include "conversion/foreground_ime.h"
#include "conversion/learning_dictionary.h"
#include "conversion/skk_dictionary.h"
#include "conversion/word_output.h"
#include "items/change_table.h"
#include "items/execute_if.h"
#include "items/holder.h"
#include "items/key_event.h"
#include "items/send_key.h"
#include "items/set_status.h"
#include "items/table.h"
#include "items/text_rules.h"
#include "items/use_table.h"
#include "items/value_status.h"
#include "items/window_items.h"

namespace Tsumiki {
namespace {

template <class Item>
TItem* make() {
  return new Item;
}

// The tree's candidate-word items are kept by the conversion layer's holder of them.
TItem* makeHolder() { return new THolder(boost::make_shared<TAppropriateWordHolder>()); }

// An attribute that takes any value (text, a reference, a file name).
TAttributeEntry text(const char* name, TValueKind kind = TValueKind::Text,
                     const char* without = "") {
  return {name, kind, {}, "", without};
}

// One whose value the item reads as `kind`, doing `otherwise` with one it cannot read.
TAttributeEntry read(const char* name, TValueKind kind, const char* otherwise,
                     const char* without = "") {
  return {name, kind, {}, otherwise, without};
}

// One whose value is one of `words`.
TAttributeEntry word(const char* name, std::vector<std::string> words, const char* otherwise) {
  return {name, TValueKind::Word, std::move(words), otherwise, ""};
}

std::vector<std::string> trueFalse() { return {"true", "false"}; }

TAttributeEntry modifier(const char* name) {
  return word(name, {"forceup", "forcedown"}, "the modifier is held down");
}

// What a valuestatus does when it cannot tell what to test or write.
constexpr char kNoStatus[] = "the condition never holds and setstatus writes nothing";
constexpr char kNoStatusWithout[] = "as a condition it never holds, in setstatus it writes nothing";

// A composition action: "idref" names the appropriateword it edits.
TElementEntry composition(const char* name, TItemCreator create) {
  return {name,           create, TNameCase::Exact, {text("idref", TValueKind::CompositionRef)},
          TKeeps::Listed, {}};
}

// An element with no attributes and no children.
TElementEntry plain(const char* name, TItemCreator create) {
  return {name, create, TNameCase::Exact, {}, TKeeps::Listed, {}};
}

std::vector<TElementEntry> makeEntries() {
  using K = TValueKind;
  const TNameCase exact = TNameCase::Exact;
  const TNameCase anyCase = TNameCase::AnyCase;
  // Registration order matters only in that the first registration of a name wins.
  return {
      {"appropriateword",
       make<TAppropriateWord>,
       exact,
       {text("id")},
       TKeeps::Listed,
       {"skkdictionary", "learningdictionary"}},
      {"skkdictionary",
       make<TSkkDictionary>,
       exact,
       {text("href", K::File, "it reads no file"), text("locale"), text("Locale"),
        read("encoding", K::Encoding, "the files are read as Shift_JIS"),
        word("annotations", {"drop", "keep"}, "the annotations are kept")},
       TKeeps::Listed,
       {}},
      {"learningdictionary",
       make<TLearningDictionary>,
       exact,
       {text("href", K::File), read("maxcount", K::Count, "the ceiling stays 65535"),
        read("MaxCount", K::Count, "the ceiling stays 65535")},
       TKeeps::Listed,
       {}},
      {"sendkey",
       make<TSendKey>,
       anyCase,
       {read("code", K::KeyCode, "the key being handled is sent"),
        word("iskeyup", trueFalse(), "the key is pressed only"), modifier("shift"),
        modifier("ctrl"), modifier("alt"), modifier("kana"), text("guideword"),
        read("fontcolor", K::Hex, "ignored")},
       TKeeps::Listed,
       {}},
      {"usetable",
       make<TUseTable>,
       exact,
       {text("idref", K::TableRef, "it does nothing")},
       TKeeps::Listed,
       {}},
      {"changetable",
       make<TChangeTable>,
       exact,
       {text("idref", K::TableRef, "it does nothing")},
       TKeeps::Listed,
       {}},
      {"setglobalimestatus",
       make<TSetGlobalImeStatus>,
       anyCase,
       {word("status", {"on", "off", "alphanumeric", "native"}, "the action does nothing")},
       TKeeps::Listed,
       {}},
      {"inputglobalime", make<TInputGlobalIme>, anyCase, {text("input")}, TKeeps::Listed, {}},
      {"inputime",
       make<TInputIme>,
       anyCase,
       {text("input"), text("idref", K::CompositionRef)},
       TKeeps::Listed,
       {}},
      composition("deleteimeheadword", make<TDeleteImeHeadword>),
      composition("deleteimefirsttoken", make<TDeleteImeFirstToken>),
      composition("deleteimelasttoken", make<TDeleteImeLastToken>),
      composition("changeimelasttokentodakuon", make<TChangeImeLastTokenToDakuon>),
      composition("changeimelasttokentohandakuon", make<TChangeImeLastTokenToHanDakuon>),
      {"sendimeword",
       make<TSendImeWord>,
       anyCase,
       {read("index", K::CandidateIndex, "the key types candidate 0", "the key types candidate 0"),
        text("idref", K::CompositionRef)},
       TKeeps::Listed,
       {}},
      plain("storelearndicwithnext", make<TStoreLearningDictionaryWithNext>),
      plain("storelearningdictionarywithnext", make<TStoreLearningDictionaryWithNext>),
      {"valuestatus",
       make<TValueStatus>,
       anyCase,
       {read("name", K::StatusName, kNoStatus, kNoStatusWithout),
        {"value", K::Word, trueFalse(), kNoStatus, kNoStatusWithout}},
       TKeeps::Listed,
       {"valuestatus"}},
      {"setstatus", make<TSetStatus>, exact, {}, TKeeps::Listed, {"valuestatus"}},
      {"executeif", make<TExecuteIf>, exact, {}, TKeeps::Anything, {}},
      {"keyevent",
       make<TKeyEvent>,
       anyCase,
       {read("code", K::KeyCodeOrOther, "the event applies to every key"),
        word("iskeyup", trueFalse(), "the event acts on key-down only"),
        word("dootherkey", trueFalse(),
             "acts as \"false\": the table's \"other\" events never run")},
       TKeeps::Anything,
       {}},
      {"table", make<TTable>, exact, {text("id")}, TKeeps::Listed, {"keyevent"}},
      plain("showframe", make<TShowFrame>),
      plain("hideframe", make<THideFrame>),
      plain("showregistframe", make<TShowRegistFrame>),
      {"configuration", makeHolder, exact, {}, TKeeps::Listed, {"table", "appropriateword"}},
  };
}

const std::vector<TElementEntry>& entries() {
  static const std::vector<TElementEntry> table = makeEntries();
  return table;
}

}  // namespace

const TElementEntry* elementEntries() { return entries().data(); }

std::size_t elementEntryCount() { return entries().size(); }

const TElementEntry* findElement(const std::string& name) {
  for (const TElementEntry& entry : entries())
    if (name == entry.name) return &entry;
  return nullptr;
}

const TAttributeEntry* findAttribute(const TElementEntry& element, const std::string& given) {
  const std::string compared =
      element.attributeCase == TNameCase::AnyCase ? toLowerAscii(given) : given;
  for (const TAttributeEntry& attribute : element.attributes)
    if (compared == attribute.name) return &attribute;
  return nullptr;
}

bool keepsChild(const TElementEntry& parent, const std::string& child) {
  return parent.keeps == TKeeps::Anything ||
         std::find(parent.children.begin(), parent.children.end(), child) != parent.children.end();
}

}  // namespace Tsumiki
