// What each element of the configuration makes of its attributes and children, as the
// configuration check needs to know it: which attribute names it takes, which values it
// understands and what it does with the others.
#pragma once

#include <optional>
#include <string>

namespace Tsumiki {

// One warning about attribute `name` with `value` (Shift_JIS, as the item receives it) of
// the element `element` (lower case), saying what the item does instead; nothing when the
// element takes the attribute as written. Unknown elements have no rules.
std::optional<std::string> attributeFinding(const std::string& element, const std::string& name,
                                            const std::string& value);

// Whether `parent` keeps a `child` element (others are made and dropped at their end tag).
bool keepsChild(const std::string& parent, const std::string& child);

// What `element` does without `attribute` (a lower-case name it uses) when it cannot do
// without it; nothing when the attribute may be left out.
std::optional<std::string> missingAttributeFinding(const std::string& element,
                                                   const std::string& attribute);

}  // namespace Tsumiki
