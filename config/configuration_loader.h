// Loading a configuration file for a program that shows a person what went wrong.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "items/holder.h"

namespace Tsumiki {

// Exactly one of the two is set.
struct TConfigurationLoad {
  boost::shared_ptr<THolder> holder;
  // One line naming the file and what failed, for example
  //   FILE:LINE:COLUMN: MESSAGE        (the XML is malformed)
  //   FILE: Unknown Type "NAME"        (an element the reader does not know)
  //   FILE: no configuration element   (the document element is something else)
  std::string error;
};

// Reads `path` with THolderFactory and turns every failure into one line; never throws.
TConfigurationLoad loadConfigurationFile(const std::string& path);
// The same for a document in memory; `name` stands for the file in the messages.
TConfigurationLoad loadConfigurationText(const std::string& document, const std::string& name);

}  // namespace Tsumiki
