// The elements of the configuration file: one entry per element name says which item it
// makes, which attributes that item takes (with the kind of value and how it compares their
// names) and which nested elements it keeps. The reader's item factory and the configuration
// check both read it, so an element or an attribute is added here and nowhere else; the items
// still read their own attributes, and a test holds each item to its entry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "items/item.h"

namespace Tsumiki {

// Allocates a new item with its constructor defaults; the caller owns it (wrap it at once).
using TItemCreator = TItem* (*)();

// How an element compares the attribute names it is given.
enum class TNameCase {
  Exact,    // as written
  AnyCase,  // lower-cased first
};

// What an attribute's value is read as.
enum class TValueKind {
  Text,            // kept as written
  TableRef,        // a table's id, looked up each time the item runs
  CompositionRef,  // an appropriateword's id, looked up each time the item runs
  File,            // a file name ("~/" and relative names resolved)
  KeyCode,         // a hexadecimal key code from 1 to ff
  KeyCodeOrOther,  // the same, or "other"
  Word,            // one of TAttributeEntry::words, compared lower-cased
  Hex,             // a hexadecimal number
  Count,           // a decimal number from 0
  StatusName,      // a status number, "all", "headwordexists" or "currentequalsecondfromlasttime"
  CandidateIndex,  // a candidate's position, "asis" or "katakana"
  Encoding,        // a dictionary file's encoding: "shift_jis", "euc-jp" or "utf-8"
};

struct TAttributeEntry {
  std::string name;  // as the element compares it (lower case when AnyCase)
  TValueKind kind;
  std::vector<std::string> words;  // Word: the values it knows, lower case
  std::string otherwise;           // what the item does with a value it does not understand
  std::string without;             // what it does when the attribute is left out; empty: fine
};

// Which nested elements the item keeps; the others are made and dropped at their end tag.
enum class TKeeps {
  Listed,    // those named in TElementEntry::children
  Anything,  // every element (as actions, or conditions and actions)
};

struct TElementEntry {
  const char* name;  // lower case, as the reader folds element names
  TItemCreator create;
  TNameCase attributeCase;
  std::vector<TAttributeEntry> attributes;  // in no order the item depends on
  TKeeps keeps;
  std::vector<std::string> children;  // with TKeeps::Listed
};

// Every element the reader knows, in registration order. A name missing here makes a
// configuration that uses it fail with "Unknown Type".
const TElementEntry* elementEntries();
std::size_t elementEntryCount();

// The entry of element `name` (lower case); nullptr for a name the reader does not know.
const TElementEntry* findElement(const std::string& name);

// The attribute of `element` that an attribute given as `given` sets, by the element's own
// comparison of names; nullptr when the element ignores it.
const TAttributeEntry* findAttribute(const TElementEntry& element, const std::string& given);

// Whether `parent` keeps a nested `child` element.
bool keepsChild(const TElementEntry& parent, const std::string& child);

}  // namespace Tsumiki
