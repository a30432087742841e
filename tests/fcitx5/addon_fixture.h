// What the addon's desktop tests give fcitx5: the addon from the build tree, a test
// configuration and its dictionary.
#pragma once

#include <string>

#include "tests/fcitx5/harness/desktop.h"

namespace Tsumiki::Testing {

// A folder of its own (removed by the destructor) with the dictionary かんじ /漢字/幹事/.
class DictionaryFolder {
 public:
  DictionaryFolder();
  ~DictionaryFolder();
  const std::string& path() const { return folder; }
  std::string learningFile() const { return folder + "/learning.txt"; }

 private:
  std::string folder;
};

// The test configuration (UTF-8) for the dictionaries in `folder`: F2 switches between
// "normal" (every key passes through) and "kana" (K, N, J, A add か, ん, じ, あ; with Control
// held they pass through; Space types the first candidate, every digit the second, Return the
// reading as typed; Q sends Z, W sends Shift+1, E sends 1 without Shift; / opens the
// registration window).
std::string kanaConfiguration(const DictionaryFolder& folder);

// Desktop options that load the addon from the build tree with `configuration` as the
// user's configuration file ("" for none).
Fcitx5Testing::DesktopOptions addonOptions(Fcitx5Testing::DesktopKind kind,
                                           const std::string& configuration);

// The text of a file ("" when missing).
std::string fileText(const std::string& path);
// UTF-8 as the CP932 the dictionaries hold.
std::string sjis(const std::string& utf8);

}  // namespace Tsumiki::Testing
