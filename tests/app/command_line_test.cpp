// The desktop program's options, read without a display, and the autostart entry they write.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "app/autostart.h"
#include "app/command_line.h"
#include "tests/app/app_testing.h"

namespace {

using Action = CommandLine::Action;

// One row of the option table: args goes through parseCommandLine and the fields after it are what
// must come out. With misused true the parse must leave a non-empty error, and the action,
// configuration path, autostart flag and warnings of that row are not compared.
struct LineCase {
  const char* fault;  // what the row guards against
  // Without the program's name, so an empty list is a start with no arguments.
  std::vector<std::string> args;
  Action action;
  std::string configPath;
  bool autostart;
  std::vector<std::string> warnings;
  bool misused;
};

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, ReadsTheOptions) {
  const LineCase& row = GetParam();
  const CommandLine line = parseCommandLine(row.args);
  SCOPED_TRACE(row.fault);
  EXPECT_EQ(!line.error.empty(), row.misused) << line.error;
  // A row that expects misuse ends here, as the other results mean nothing beside an error. A row
  // that expects none goes on even when the check above failed, because EXPECT_EQ does not stop
  // the test.
  if (row.misused) return;
  EXPECT_EQ(line.action, row.action);
  EXPECT_EQ(line.configPath, row.configPath);
  EXPECT_EQ(line.autostart, row.autostart);
  // Whole lists are compared, so text, number and order count: "x.xml", "-v", "--config", "c.xml",
  // "--" must give three warnings in argument order, since --config uses up "c.xml".
  EXPECT_EQ(line.warnings, row.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        LineCase{"no arguments run the search", {}, Action::Run, "", false, {}, false},
        LineCase{"--config takes the next argument, even one like an option",
                 {"--config", "--help"},
                 Action::Run,
                 "--help",
                 false,
                 {},
                 false},
        LineCase{"--config=FILE", {"--config=/a b.xml"}, Action::Run, "/a b.xml", false, {}, false},
        LineCase{"--config without a file is no silent search",
                 {"--config"},
                 Action::Run,
                 "",
                 false,
                 {},
                 true},
        LineCase{
            "--config= with nothing after it", {"--config="}, Action::Run, "", false, {}, true},
        LineCase{"other arguments are ignored, one warning each",
                 {"x.xml", "-v", "--config", "c.xml", "--"},
                 Action::Run,
                 "c.xml",
                 false,
                 {"ignoring the argument \"x.xml\"", "ignoring the argument \"-v\"",
                  "ignoring the argument \"--\""},
                 false},
        LineCase{"--help wins over running",
                 {"--config", "c", "--help"},
                 Action::Help,
                 "c",
                 false,
                 {},
                 false},
        LineCase{"the first action asked for is done",
                 {"--version", "--help"},
                 Action::Version,
                 "",
                 false,
                 {},
                 false},
        LineCase{"--autostart on keeps its --config",
                 {"--autostart", "on", "--config", "c"},
                 Action::Autostart,
                 "c",
                 true,
                 {},
                 false},
        LineCase{"--autostart=off", {"--autostart=off"}, Action::Autostart, "", false, {}, false},
        LineCase{"--autostart with a value it does not know",
                 {"--autostart", "yes"},
                 Action::Run,
                 "",
                 false,
                 {},
                 true},
        LineCase{
            "--autostart without a value", {"--autostart"}, Action::Run, "", false, {}, true}));

TEST(CommandLineTextTest, UsageNamesEveryOptionAndVersionTheProject) {
  const std::string usage = usageText();
  for (const char* option : {"--config FILE", "--autostart on|off", "--help", "--version"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  // The macro must be defined as a string literal, because it is joined to its neighbours at
  // compile time. The match is exact, final newline included.
  EXPECT_EQ(versionText(), "tsumikifude " TSUMIKI_TEST_VERSION "\n");
}

// The steps share one scratch folder and build on each other: the entry made first is the one
// replaced, then removed, then found missing.
TEST(AutostartTest, WritesReplacesAndRemovesTheEntry) {
  AppTesting::ScratchDirectory config;
  const std::string entry = autostartEntryPath(config.path());
  EXPECT_EQ(entry, config.file("autostart/tsumikifude.desktop"));

  EXPECT_NE(setAutostart(true, config.path(), "/usr/bin/tsumikifude", "").find(entry),
            std::string::npos);
  EXPECT_EQ(AppTesting::readFile(entry), autostartEntry("/usr/bin/tsumikifude", ""));
  // The line is also checked literally, since the comparison above would hold whatever
  // autostartEntry returned. The newlines on both sides make it the whole line: an empty
  // configuration path must add no --config.
  EXPECT_NE(AppTesting::readFile(entry).find("\nExec=/usr/bin/tsumikifude\n"), std::string::npos);

  setAutostart(true, config.path(), "/opt/t/tsumikifude", "/home/u/my config.xml");
  EXPECT_NE(AppTesting::readFile(entry).find(
                "\nExec=/opt/t/tsumikifude --config \"/home/u/my config.xml\"\n"),
            std::string::npos)
      << "replaced whole, with the file quoted";
  // No side file of this name may stay behind in the autostart folder once the call has returned.
  EXPECT_FALSE(std::filesystem::exists(entry + ".new"));

  // The returned text tells the two cases apart, so the order matters: the first call finds the
  // entry and deletes it, the second has nothing left to delete.
  EXPECT_NE(setAutostart(false, config.path(), "", "").find("removed"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_NE(setAutostart(false, config.path(), "", "").find("was not there"), std::string::npos)
      << "removing twice is no error";
}

TEST(AutostartTest, ExecArgumentsAreQuotedAndEscapedAsDesktopEntriesRequire) {
  struct Row {
    std::string path;
    // The text expected after "Exec=", quotes included, as it stands in the file. Two layers of
    // escaping add up: quoting puts a backslash before a dollar sign, a double quote or a
    // backslash, and the entry's string format then doubles each backslash. So a dollar sign gets
    // two backslashes before it, and one backslash in the path becomes four. A percent sign is
    // doubled instead, as a single one would start a field code.
    std::string exec;
  };
  for (const Row& row :
       {Row{"/a/b-c_d.e+f/tsumikifude", "/a/b-c_d.e+f/tsumikifude"},
        Row{"/a/100%/t", "\"/a/100%%/t\""}, Row{"/a/$HOME/t", "\"/a/\\\\$HOME/t\""},
        Row{"/a/\"q\"/t", "\"/a/\\\\\"q\\\\\"/t\""},
        Row{"/a/back\\slash/t", "\"/a/back\\\\\\\\slash/t\""},
        Row{"/a/new\nline/t", "\"/a/new\\nline/t\""}}) {
    const std::string text = autostartEntry(row.path, "");
    // Matching up to the closing newline shows that nothing follows the value. A raw line break
    // from the path would split the line and fail here.
    EXPECT_NE(text.find("\nExec=" + row.exec + "\n"), std::string::npos) << row.path << "\n"
                                                                         << text;
  }
}

TEST(AutostartTest, AFolderThatCannotBeMadeIsReportedWithItsPath) {
  AppTesting::ScratchDirectory config;
  // A regular file holds the folder's name, so making the folder fails whatever rights the test
  // runs with, root's included.
  AppTesting::writeFile(config.file("autostart"), "a file where the folder should be");
  try {
    setAutostart(true, config.path(), "/usr/bin/tsumikifude", "");
    // Reached only when setAutostart returned normally; without this line a missing exception
    // would pass unnoticed.
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(config.file("autostart")), std::string::npos)
        << error.what();
  }
}

}  // namespace
