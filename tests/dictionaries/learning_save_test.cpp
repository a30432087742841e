// Saving the learning dictionary to disk, including disks that refuse the write.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "conversion/learning_dictionary.h"
#include "conversion/program_directory.h"

namespace Tsumiki {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class LearningSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/learnXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    setProgramDirectory(directory);
  }
  void TearDown() override {
    if (mounted) umount(directory.c_str());
    chmod(directory.c_str(), 0700);
    std::system(("rm -rf '" + directory + "'").c_str());
    setProgramDirectory(std::string());
  }
  // Saves in a child process, so that as root the child can drop its rights; returns what
  // the child wrote on standard error.
  std::string saveInChild(TLearningDictionary& dictionary, bool dropRights) {
    std::string errors = directory + "-stderr";
    pid_t child = fork();
    if (child == 0) {
      if (!freopen(errors.c_str(), "w", stderr)) _exit(3);
      if (dropRights && getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(4);
      dictionary.save();
      fflush(stderr);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string text = readFile(errors);
    unlink(errors.c_str());
    return text;
  }
  std::string directory;
  bool mounted = false;
};

TEST_F(LearningSaveTest, MissingFileIsCreatedAndReadBack) {
  {
    TLearningDictionary dictionary;
    dictionary.setAttribute("href", "learn.dic");
    EXPECT_EQ(dictionary.getPath(), directory + "/learn.dic");
    EXPECT_TRUE(dictionary.getEntries().empty());
    dictionary.addWord("k", "w", 1);
    dictionary.addWord("k", "v", 2);
    dictionary.save();
  }
  EXPECT_EQ(readFile(directory + "/learn.dic"),
            ";; okuri-ari entries.\n;; okuri-nasi entries.\nk /v\\2/w\\1/\n");
  EXPECT_EQ(namesIn(directory), std::vector<std::string>{"learn.dic"});

  TLearningDictionary again;
  again.setAttribute("href", directory + "/learn.dic");
  EXPECT_EQ(again.search("k"), (std::vector<std::string>{"v", "w"}));
}

TEST_F(LearningSaveTest, SaveThroughASymbolicLinkKeepsTheLink) {
  ASSERT_EQ(mkdir((directory + "/synced").c_str(), 0700), 0);
  std::ofstream(directory + "/synced/learn.dic", std::ios::binary) << "k /old\\1/\n";
  ASSERT_EQ(symlink("synced/learn.dic", (directory + "/learn.dic").c_str()), 0);
  TLearningDictionary dictionary;
  dictionary.setAttribute("href", "learn.dic");
  dictionary.addWord("k", "new", 2);
  dictionary.save();

  struct stat link;
  ASSERT_EQ(lstat((directory + "/learn.dic").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(readFile(directory + "/synced/learn.dic"),
            ";; okuri-ari entries.\n;; okuri-nasi entries.\nk /new\\2/old\\1/\n");
  EXPECT_EQ(namesIn(directory + "/synced"), std::vector<std::string>{"learn.dic"});
}

TEST_F(LearningSaveTest, NoPathNoFile) {
  TLearningDictionary dictionary;
  dictionary.addWord("k", "w", 1);
  dictionary.save();
  EXPECT_TRUE(namesIn(directory).empty());
}

TEST_F(LearningSaveTest, ReadOnlyDirectoryKeepsTheOldFile) {
  const std::string old = ";; okuri-ari entries.\n;; okuri-nasi entries.\nk /w\\1/\n";
  std::ofstream(directory + "/learn.dic", std::ios::binary) << old;
  TLearningDictionary dictionary;
  dictionary.setAttribute("href", "learn.dic");
  dictionary.addWord("k", "new", 5);
  // The file itself stays writable: only writing it in place could change it.
  ASSERT_EQ(chmod((directory + "/learn.dic").c_str(), 0666), 0);
  ASSERT_EQ(chmod(directory.c_str(), 0555), 0);

  std::string errors = saveInChild(dictionary, true);
  EXPECT_EQ(readFile(directory + "/learn.dic"), old);
  EXPECT_EQ(namesIn(directory), std::vector<std::string>{"learn.dic"});
  EXPECT_NE(errors.find(directory + "/learn.dic"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

TEST_F(LearningSaveTest, FullDiskKeepsTheOldFile) {
  if (mount("tsumiki-test", directory.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                 << "); the full-disk case is not tested";
  }
  mounted = true;
  const std::string old = ";; okuri-ari entries.\n;; okuri-nasi entries.\nk /w\\1/\n";
  std::ofstream(directory + "/learn.dic", std::ios::binary) << old;
  TLearningDictionary dictionary;
  dictionary.setAttribute("href", "learn.dic");
  for (int i = 0; i < 20000; ++i) dictionary.addWord("reading" + std::to_string(i), "word", 1);

  std::string errors = saveInChild(dictionary, false);
  EXPECT_EQ(readFile(directory + "/learn.dic"), old);
  EXPECT_EQ(namesIn(directory), std::vector<std::string>{"learn.dic"});
  EXPECT_NE(errors.find("learn.dic"), std::string::npos) << errors;
}

}  // namespace
}  // namespace Tsumiki
