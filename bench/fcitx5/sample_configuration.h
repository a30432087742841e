// The repository's sample configuration as the addon benches load it.
#pragma once

#include <string>

#include "tests/fcitx5/addon_configuration.h"

namespace Tsumiki::Fcitx5Bench {

// The sample, learning into `folder` instead of the build tree.
std::string sampleConfiguration(const Testing::DictionaryFolder& folder);

}  // namespace Tsumiki::Fcitx5Bench
