#include "conversion/base_dictionary.h"

namespace Tsumiki {

TBaseDictionary::~TBaseDictionary() = default;

}  // namespace Tsumiki
