// What the configuration check says of an attribute: whether the element takes its name as
// written and whether it understands the value, by the element's entry in the element table.
#pragma once

#include <optional>
#include <string>

#include "config/element_registry.h"

namespace Tsumiki {

// One warning about attribute `name` with `value` (Shift_JIS, as the item receives it) of
// `element`, saying what the item does instead; nothing when the element takes the
// attribute as written.
std::optional<std::string> attributeFinding(const TElementEntry& element, const std::string& name,
                                            const std::string& value);

}  // namespace Tsumiki
