#include "conversion/label_translation.h"

#include <utility>

namespace Tsumiki {

namespace {
std::function<std::string(const std::string&)>& installedTranslator() {
  static std::function<std::string(const std::string&)> translator;
  return translator;
}
}  // namespace

std::string translateLabel(const std::string& text) {
  const auto& translator = installedTranslator();
  return translator ? translator(text) : text;
}

void setLabelTranslator(std::function<std::string(const std::string&)> translator) {
  installedTranslator() = std::move(translator);
}

}  // namespace Tsumiki
