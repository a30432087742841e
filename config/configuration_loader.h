// Loading a configuration file for a program that shows a person what went wrong.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "config/read_observer.h"
#include "items/holder.h"
#include "text/load_notes.h"

namespace Tsumiki {

// Exactly one of the two is set.
struct TConfigurationLoad {
  boost::shared_ptr<THolder> holder;
  // One line naming the file and what failed, for example
  //   FILE:LINE:COLUMN: MESSAGE        (the XML is malformed)
  //   FILE:LINE:COLUMN: Unknown Type "NAME"   (an element the reader does not know)
  //   FILE: no configuration element   (the document element is something else)
  std::string error;
  // What went wrong on the way without stopping the load (a dictionary that cannot be read),
  // one line each naming the file; those not marked checkOnly are for the person at start-up.
  std::vector<TLoadNote> notes;
};

// Reads `path` with THolderFactory and turns every failure into one line; never throws.
// `observer`, when given, hears of every element (TReadObserver).
TConfigurationLoad loadConfigurationFile(const std::string& path,
                                         TReadObserver* observer = nullptr);
// The same for a document in memory; `name` stands for the file in the messages.
TConfigurationLoad loadConfigurationText(const std::string& document, const std::string& name,
                                         TReadObserver* observer = nullptr);
// The notes of a load that a person should see at start-up, one line each.
std::vector<std::string> startupMessages(const TConfigurationLoad& load);

}  // namespace Tsumiki
