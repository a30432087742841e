/*
 * Turns a desktop kind and a configuration text into harness options that take the addon from
 * BUILD_DIR.
 */
#include "tests/fcitx5/addon_fixture.h"

namespace Tsumiki::Testing {

Fcitx5Testing::DesktopOptions addonOptions(Fcitx5Testing::DesktopKind kind,
                                           const std::string& configuration) {
  Fcitx5Testing::DesktopOptions options;
  options.kind = kind;
  options.addonDirs = {BUILD_DIR "/lib/fcitx5"};
  options.dataDirs = {BUILD_DIR "/share"};
  options.addons = {"tsumikifude", "notifications"};
  // Empty text leaves configFiles unset, rather than listing an empty file.
  if (!configuration.empty())
    options.configFiles = {{"tsumikifude/tsumikifude.xml", configuration}};
  return options;
}

}  // namespace Tsumiki::Testing
