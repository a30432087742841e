// Scratch directories for learning-file tests, and running a piece of a test in a child
// process that may drop root's rights.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/learning_saver.h"
#include "tests/support/scratch_directory.h"
#include "text/load_notes.h"
#include "text/program_directory.h"

namespace Tsumiki {

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline const std::string kHeader = ";; okuri-ari entries.\n;; okuri-nasi entries.\n";

class LearningFileTest : public ::testing::Test {
 protected:
  static constexpr uid_t kNobody = 65534;

  void SetUp() override {
    ASSERT_FALSE(directory.empty());
    setProgramDirectory(directory);
    // This user's private folder (journals, words kept out of shared folders), one per test;
    // children that run as nobody make theirs in it too.
    ASSERT_EQ(chmod(state.path().c_str(), 0777), 0);
    setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    // No saving thread: children are forked, and the saves of a test happen when it says.
    TLearningSaver::setInterval(std::chrono::milliseconds(0));
  }
  void TearDown() override {
    setProgramDirectory(std::string());
    unsetenv("XDG_STATE_HOME");
    TLearningFile::setLockWait(std::chrono::seconds(5));
    TLearningSaver::setInterval(std::chrono::minutes(1));
  }
  std::string at(const std::string& name) const { return directory + "/" + name; }

  // Runs `body` in a child, as nobody when `dropRights` (root reads any file); returns what it
  // wrote on standard error. The child's exit status is checked: `body` returns it.
  std::string inChild(bool dropRights, const std::function<int()>& body) {
    const std::string errors = directory + "-stderr";
    std::fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
      if (!std::freopen(errors.c_str(), "w", stderr)) _exit(90);
      if (dropRights && getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(91);
      alarm(20);  // a read that blocks fails the test instead of hanging it
      int status = 0;
      {
        // What loading notes goes to standard error, as the programs print it.
        TLoadNotes notes;
        status = body();
        for (const TLoadNote& note : notes.notes()) std::fprintf(stderr, "%s\n", note.text.c_str());
      }
      std::fflush(stderr);
      _exit(status);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    std::string text = readFile(errors);
    unlink(errors.c_str());
    return text;
  }

  Testing::ScratchDirectory scratch{"learn"};
  std::string directory = scratch.path();
  Testing::ScratchDirectory state{"learn-state"};
};

}  // namespace Tsumiki
