#include "config/element_registry.h"

#include <boost/make_shared.hpp>

// One include per item family; add yours here when you enable its entries below.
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

// Registration order matters only in that the first registration of a name wins. One entry per
// line, so that each item family edits only its own lines.
const TElementEntry kEntries[] = {
    {"appropriateword", make<TAppropriateWord>},
    {"skkdictionary", make<TSkkDictionary>},
    {"learningdictionary", make<TLearningDictionary>},
    {"sendkey", make<TSendKey>},
    {"usetable", make<TUseTable>},
    {"changetable", make<TChangeTable>},
    {"setglobalimestatus", make<TSetGlobalImeStatus>},
    {"inputglobalime", make<TInputGlobalIme>},
    {"inputime", make<TInputIme>},
    {"deleteimeheadword", make<TDeleteImeHeadword>},
    {"deleteimefirsttoken", make<TDeleteImeFirstToken>},
    {"deleteimelasttoken", make<TDeleteImeLastToken>},
    {"changeimelasttokentodakuon", make<TChangeImeLastTokenToDakuon>},
    {"changeimelasttokentohandakuon", make<TChangeImeLastTokenToHanDakuon>},
    {"sendimeword", make<TSendImeWord>},
    {"storelearndicwithnext", make<TStoreLearningDictionaryWithNext>},
    {"storelearningdictionarywithnext", make<TStoreLearningDictionaryWithNext>},
    {"valuestatus", make<TValueStatus>},
    {"setstatus", make<TSetStatus>},
    {"executeif", make<TExecuteIf>},
    {"keyevent", make<TKeyEvent>},
    {"table", make<TTable>},
    {"showframe", make<TShowFrame>},
    {"hideframe", make<THideFrame>},
    {"showregistframe", make<TShowRegistFrame>},
    {"configuration", makeHolder},
};

}  // namespace

const TElementEntry* elementEntries() { return kEntries; }

std::size_t elementEntryCount() { return sizeof kEntries / sizeof kEntries[0]; }

}  // namespace Tsumiki
