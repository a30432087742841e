// The element names of the configuration file and the item each one makes.
#pragma once

#include <cstddef>

#include "items/item.h"

namespace Tsumiki {

// Allocates a new item with its constructor defaults; the caller owns it (wrap it at once).
using TItemCreator = TItem* (*)();

struct TElementEntry {
  const char* name;  // lower case, as the reader folds element names
  TItemCreator create;
};

// Every element the reader knows, in registration order. A name missing here makes a
// configuration that uses it fail with "Unknown Type".
const TElementEntry* elementEntries();
std::size_t elementEntryCount();

}  // namespace Tsumiki
