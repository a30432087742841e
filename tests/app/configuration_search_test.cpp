// Start-up's search for the configuration file, on real directories.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/configuration_search.h"
#include "tests/app/app_testing.h"

namespace {

using AppTesting::ScratchDirectory;
namespace fs = std::filesystem;

// One row of the search table: what exists under a fresh scratch root, and which of it
// findConfiguration must pick.
struct SearchCase {
  const char* fault;                 // what the row guards against
  std::vector<std::string> files;    // made under the scratch root
  // Lets a row put a directory where the search looks for a file; such a name must be passed over.
  std::vector<std::string> folders;  // made under the scratch root
  std::string expected;              // relative to the root; "" for none
};

class ConfigurationSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ConfigurationSearchTest, FindsTheFirstExistingFile) {
  const SearchCase& row = GetParam();
  ScratchDirectory root;
  fs::create_directories(root.file("home"));
  // Needed even in rows with no file here: the system walks a path such as
  // repo/build/bin/../../sample/qwerty.xml step by step, and ".." cannot be followed out of a
  // directory that does not exist.
  fs::create_directories(root.file("repo/build/bin"));
  fs::create_directories(root.file("repo/sample"));
  for (const std::string& folder : row.folders) fs::create_directories(root.file(folder));
  for (const std::string& file : row.files) {
    // The xdg folder is not made beforehand, so it exists only in rows that place a file in it;
    // the other rows search with that folder missing.
    fs::create_directories(fs::path(root.file(file)).parent_path());
    AppTesting::writeFile(root.file(file), "<x/>");
  }

  // The program is in repo/build/bin, with an installed tree's samples at ../share/tsumikifude.
  const std::string found = findConfiguration(configurationCandidates(
      root.file("home"), root.file("xdg"), root.file("repo/build/bin"), "../share/tsumikifude"));
  // The paths are compared as text, not resolved, so an expected path keeps its "..", as in
  // repo/build/bin/../../sample/qwerty.xml. An empty expectation stays empty instead of being put
  // under the root.
  EXPECT_EQ(found, row.expected.empty() ? "" : root.file(row.expected)) << row.fault;
}

// Most rows set a winner beside places that must lose to it. Together they fix the order
// .tsumikifude, the home's tsumikifude.xml, the xdg folder, the program directory. Among the
// samples the place counts before the name: the repository's qwerty.xml beats an installed
// tsumikifude.xml.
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
                   "repo/build/bin/../../sample/tsumikifude.xml"},
        SearchCase{"the pass-through sample last",
                   {"repo/sample/qwerty.xml"},
                   {},
                   "repo/build/bin/../../sample/qwerty.xml"},
        SearchCase{"the repository's samples come before the installed ones",
                   {"repo/sample/qwerty.xml", "repo/build/share/tsumikifude/tsumikifude.xml"},
                   {},
                   "repo/build/bin/../../sample/qwerty.xml"},
        SearchCase{"the installed samples last, the full one first",
                   {"repo/build/share/tsumikifude/tsumikifude.xml",
                    "repo/build/share/tsumikifude/qwerty.xml"},
                   {},
                   "repo/build/bin/../share/tsumikifude/tsumikifude.xml"},
        SearchCase{"the installed pass-through sample",
                   {"repo/build/share/tsumikifude/qwerty.xml"},
                   {},
                   "repo/build/bin/../share/tsumikifude/qwerty.xml"},
        SearchCase{"nothing found is reported as nothing", {}, {"home/.tsumikifude"}, ""}));

// XDG_CONFIG_HOME names the configuration folder only when it is an absolute path.
TEST(ConfigurationHomeTest, FollowsAnAbsoluteXdgConfigHomeOnly) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied before the loop, because setenv and unsetenv may invalidate the pointer getenv
  // returned. Afterwards that pointer is only tested for null.
  const std::string restore = saved ? saved : "";
  struct Row {
    const char* value;  // nullptr: unset
    std::string expected;
  };
  // The result is the base folder, with no program name added: "/x/cfg" comes back as it is, while
  // unset, empty and relative values all fall back to .config under the given home.
  for (const Row& row : {Row{nullptr, "/h/.config"}, Row{"", "/h/.config"},
                         Row{"relative/cfg", "/h/.config"}, Row{"/x/cfg", "/x/cfg"}}) {
    if (row.value) {
      // The final 1 lets setenv overwrite; with 0 a value already present would stay and the row
      // would test that instead.
      setenv("XDG_CONFIG_HOME", row.value, 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    // EXPECT_EQ lets the loop go on after a mismatch. An ASSERT would leave the function here and
    // skip the restoring below, so later tests in this process would see a changed variable.
    EXPECT_EQ(configurationHome("/h"), row.expected) << (row.value ? row.value : "(unset)");
  }
  // Tests the pointer, not the copy, so a variable that was set but empty is put back as empty
  // rather than unset.
  if (saved) {
    setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
