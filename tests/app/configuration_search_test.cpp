// Start-up's search for the configuration file, on real directories.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/configuration_search.h"
#include "tests/app/app_testing.h"

namespace {

using AppTesting::ScratchDirectory;
namespace fs = std::filesystem;

struct SearchCase {
  const char* fault;                 // what the row guards against
  std::vector<std::string> files;    // made under the scratch root
  std::vector<std::string> folders;  // made under the scratch root
  std::string expected;              // relative to the root; "" for none
};

class ConfigurationSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ConfigurationSearchTest, FindsTheFirstExistingFile) {
  const SearchCase& row = GetParam();
  ScratchDirectory root;
  fs::create_directories(root.file("home"));
  fs::create_directories(root.file("repo/build/bin"));
  fs::create_directories(root.file("repo/sample"));
  for (const std::string& folder : row.folders) fs::create_directories(root.file(folder));
  for (const std::string& file : row.files) AppTesting::writeFile(root.file(file), "<x/>");

  const std::string found =
      findConfiguration(configurationCandidates(root.file("home"), root.file("repo/build/bin")));
  EXPECT_EQ(found, row.expected.empty() ? "" : root.file(row.expected)) << row.fault;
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
        SearchCase{"nothing found is reported as nothing", {}, {"home/.tsumikifude"}, ""}));

}  // namespace
