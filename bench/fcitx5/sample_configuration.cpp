/*
 * Reads the sample XML from the source tree at run time and points its learning href at the
 * folder's file.
 */
#include "bench/fcitx5/sample_configuration.h"

#include <fstream>
#include <sstream>

namespace Tsumiki::Fcitx5Bench {

std::string sampleConfiguration(const Testing::DictionaryFolder& folder) {
  std::ifstream file(SOURCE_DIR "/sample/tsumikifude.xml", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  std::string sample = text.str();
  const std::string learning = "href=\"tsumikifude-learning.txt\"";
  // Replaces the first match only; without this exact text the sample is returned unchanged.
  if (std::size_t at = sample.find(learning); at != std::string::npos)
    sample.replace(at, learning.size(), "href=\"" + folder.learningFile() + "\"");
  return sample;
}

}  // namespace Tsumiki::Fcitx5Bench
