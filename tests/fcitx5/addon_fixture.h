// What the addon's desktop tests give fcitx5: the addon from the build tree and the test
// configuration (addon_configuration.h).
#pragma once

#include <string>

#include "tests/fcitx5/addon_configuration.h"
#include "tests/fcitx5/harness/desktop.h"

namespace Tsumiki::Testing {

// Desktop options that load the addon from the build tree with `configuration` as the
// user's configuration file ("" for none).
Fcitx5Testing::DesktopOptions addonOptions(Fcitx5Testing::DesktopKind kind,
                                           const std::string& configuration);

}  // namespace Tsumiki::Testing
