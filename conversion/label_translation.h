// The translation lookup for guide texts that key labels show ("Clear", "BS"). The engine links
// no toolkit, so the program installs the toolkit's lookup here; until then texts stand as they
// are.
#pragma once

#include <functional>
#include <string>

namespace Tsumiki {

// Shift_JIS in, Shift_JIS out; the text itself when no translator is installed.
std::string translateLabel(const std::string& text);
// Installs `translator` (an empty function restores the identity). GUI thread only.
void setLabelTranslator(std::function<std::string(const std::string&)> translator);

}  // namespace Tsumiki
