// The search for the configuration file, on real directories, and the one home directory
// that it and "~/" hrefs share.
#include "host/configuration_search.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/support/scratch_directory.h"
#include "text/program_directory.h"

namespace Tsumiki {
namespace {

namespace fs = std::filesystem;

// Sets (or with nullopt unsets) an environment variable for one scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name(name) {
    if (const char* old = std::getenv(name)) saved = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (saved) {
      setenv(name, saved->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  const char* name;
  std::optional<std::string> saved;
};

struct SearchCase {
  const char* fault;                 // what the row guards against
  std::vector<std::string> files;    // made under the scratch root
  std::vector<std::string> folders;  // made under the scratch root
  std::string expected;              // relative to the root; "" for none
};

class ConfigurationSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ConfigurationSearchTest, FindsTheFirstExistingFile) {
  const SearchCase& row = GetParam();
  Testing::ScratchDirectory root("search-");
  ASSERT_FALSE(root.path().empty());
  fs::create_directories(root.at("home"));
  fs::create_directories(root.at("repo/build/bin"));
  fs::create_directories(root.at("repo/sample"));
  for (const std::string& folder : row.folders) fs::create_directories(root.at(folder));
  for (const std::string& file : row.files) {
    fs::create_directories(fs::path(root.at(file)).parent_path());
    std::ofstream(root.at(file)) << "<x/>";
  }

  // The program is in repo/build/bin, with an installed tree's samples at ../share/tsumikifude.
  // The file found is named without the ".." that led there (the root as the file system
  // names it, since those are resolved).
  const std::string base = fs::canonical(root.path()).string();
  const std::string found = findConfiguration(configurationCandidates(
      base + "/home", base + "/xdg", base + "/repo/build/bin", "../share/tsumikifude"));
  EXPECT_EQ(found, row.expected.empty() ? "" : base + "/" + row.expected) << row.fault;
}

INSTANTIATE_TEST_SUITE_P(
    Order, ConfigurationSearchTest,
    ::testing::Values(
        SearchCase{"the dot file is the first place",
                   {"home/.tsumikifude", "home/tsumikifude.xml", "repo/build/bin/tsumikifude.xml"},
                   {},
                   "home/.tsumikifude"},
        SearchCase{"a directory is no configuration",
                   {"repo/build/bin/tsumikifude.xml"},
                   {"home/tsumikifude.xml"},
                   "repo/build/bin/tsumikifude.xml"},
        SearchCase{"the home's own files come before the configuration folder",
                   {"home/tsumikifude.xml", "xdg/tsumikifude/tsumikifude.xml"},
                   {},
                   "home/tsumikifude.xml"},
        SearchCase{"the configuration folder comes before the program directory",
                   {"xdg/tsumikifude/tsumikifude.xml", "repo/build/bin/tsumikifude.xml"},
                   {},
                   "xdg/tsumikifude/tsumikifude.xml"},
        SearchCase{"the home comes before the program directory",
                   {"home/tsumikifude.xml", "repo/build/bin/tsumikifude.xml"},
                   {},
                   "home/tsumikifude.xml"},
        SearchCase{"the sample beside the repository, the full one first",
                   {"repo/sample/tsumikifude.xml", "repo/sample/qwerty.xml"},
                   {},
                   "repo/sample/tsumikifude.xml"},
        SearchCase{"the pass-through sample last",
                   {"repo/sample/qwerty.xml"},
                   {},
                   "repo/sample/qwerty.xml"},
        SearchCase{"the repository's samples come before the installed ones",
                   {"repo/sample/qwerty.xml", "repo/build/share/tsumikifude/tsumikifude.xml"},
                   {},
                   "repo/sample/qwerty.xml"},
        SearchCase{"the installed samples last, the full one first",
                   {"repo/build/share/tsumikifude/tsumikifude.xml",
                    "repo/build/share/tsumikifude/qwerty.xml"},
                   {},
                   "repo/build/share/tsumikifude/tsumikifude.xml"},
        SearchCase{"the installed pass-through sample",
                   {"repo/build/share/tsumikifude/qwerty.xml"},
                   {},
                   "repo/build/share/tsumikifude/qwerty.xml"},
        SearchCase{"nothing found is reported as nothing", {}, {"home/.tsumikifude"}, ""}));

// XDG_CONFIG_HOME names the configuration folder only when it is an absolute path.
TEST(ConfigurationHomeTest, FollowsAnAbsoluteXdgConfigHomeOnly) {
  struct Row {
    std::optional<std::string> value;  // nullopt: unset
    std::string expected;
  };
  for (const Row& row : {Row{std::nullopt, "/h/.config"}, Row{"", "/h/.config"},
                         Row{"relative/cfg", "/h/.config"}, Row{"/x/cfg", "/x/cfg"}}) {
    ScopedEnvironment xdg("XDG_CONFIG_HOME", row.value);
    EXPECT_EQ(configurationHome("/h"), row.expected) << row.value.value_or("(unset)");
  }
}

// The search's first place and a "~/" href lie in the same home, whatever HOME says: an empty
// HOME counts as unset (the password database's entry), as it does not name "/".
TEST(ConfigurationHomeTest, TheSearchAndTildeHrefsShareOneHome) {
  const passwd* entry = getpwuid(getuid());
  ASSERT_TRUE(entry && entry->pw_dir);
  const std::string database = entry->pw_dir;
  struct Row {
    std::optional<std::string> home;
    std::string expected;
  };
  for (const Row& row : {Row{"/h", "/h"}, Row{"", database}, Row{std::nullopt, database}}) {
    ScopedEnvironment home("HOME", row.home);
    ScopedEnvironment xdg("XDG_CONFIG_HOME", std::nullopt);
    const std::vector<std::string> candidates = configurationCandidates("");
    const std::string shown = row.home ? "HOME=\"" + *row.home + "\"" : "HOME unset";
    EXPECT_EQ(candidates.at(0), row.expected + "/.tsumikifude") << shown;
    EXPECT_EQ(candidates.at(2), row.expected + "/.config/tsumikifude/tsumikifude.xml") << shown;
    EXPECT_EQ(resolveHref("~/learning.txt"), row.expected + "/learning.txt") << shown;
  }
}

}  // namespace
}  // namespace Tsumiki
