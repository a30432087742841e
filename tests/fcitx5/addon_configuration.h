// What the addon's tests give it, in fcitx5 on a desktop or in this process: a test
// configuration and its dictionary.
#pragma once

#include <string>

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

// The text of a file ("" when missing).
std::string fileText(const std::string& path);
// UTF-8 as the CP932 the dictionaries hold.
std::string sjis(const std::string& utf8);

}  // namespace Tsumiki::Testing
