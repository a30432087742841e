#include "items/change_table.h"

#include "items/holder.h"

namespace Tsumiki {

void TChangeTable::setAttribute(std::string name, std::string value) {
  if (name == "idref") idref = value;
}

bool TChangeTable::execute() {
  if (auto root = lockHolder()) root->changeTable(idref);
  return true;
}

}  // namespace Tsumiki
