// The search for the configuration on Windows, on real folders: the home directory is
// %USERPROFILE%, the configuration folder %APPDATA%, and names are UTF-8 (Japanese folder names
// work).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "host/configuration_search.h"
#include "tests/support/scratch_directory.h"
#include "text/program_directory.h"
#include "text/wide_text_win32.h"

namespace Tsumiki {
namespace {

namespace fs = std::filesystem;

class ScopedWideEnvironment {
 public:
  ScopedWideEnvironment(const wchar_t* name, const std::string& value) : name(name) {
    if (const wchar_t* old = _wgetenv(name)) saved = old;
    _wputenv_s(name, wideFromUtf8(value).c_str());
  }
  ~ScopedWideEnvironment() { _wputenv_s(name, saved ? saved->c_str() : L""); }

 private:
  const wchar_t* name;
  std::optional<std::wstring> saved;
};

void touch(const std::string& path) { std::ofstream(fs::u8path(path)) << "<configuration/>\n"; }

TEST(ConfigurationSearchWin32Test, LooksInTheProfileThenAppDataThenBesideTheProgram) {
  Testing::ScratchDirectory scratch("tsumiki-search-");
  ASSERT_FALSE(scratch.path().empty());
  const std::string home = scratch.path() + "/ユーザー";
  const std::string appData = home + "/AppData/Roaming";
  fs::create_directories(fs::u8path(appData + "/tsumikifude"));
  ScopedWideEnvironment profile(L"USERPROFILE", home);
  ScopedWideEnvironment roaming(L"APPDATA", appData);
  EXPECT_EQ(homeDirectoryPath(), home);
  EXPECT_EQ(configurationHome(home), appData);

  const std::vector<std::string> candidates = configurationCandidates("sample");
  ASSERT_GE(candidates.size(), 4u);
  EXPECT_EQ(candidates[0], home + "/.tsumikifude");
  EXPECT_EQ(candidates[1], home + "/tsumikifude.xml");
  EXPECT_EQ(candidates[2], appData + "/tsumikifude/tsumikifude.xml");
  EXPECT_EQ(candidates[3], programDirectory() + "/tsumikifude.xml");

  EXPECT_EQ(findConfiguration({candidates[0], candidates[1], candidates[2]}), "");
  touch(candidates[2]);
  EXPECT_EQ(findConfiguration(candidates), candidates[2]);
  // A folder of the name is skipped; of both files in the profile the first one wins.
  fs::create_directory(fs::u8path(candidates[1]));
  EXPECT_EQ(findConfiguration(candidates), candidates[2]);
  fs::remove(fs::u8path(candidates[1]));
  touch(candidates[1]);
  touch(candidates[0]);
  EXPECT_EQ(findConfiguration(candidates), candidates[0]);
}

}  // namespace
}  // namespace Tsumiki
