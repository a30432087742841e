// Saving the learning dictionary to disk, including disks that refuse the write.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "conversion/learning_dictionary.h"
#include "learning_files.h"

namespace Tsumiki {
namespace {

class LearningSaveTest : public LearningFileTest {
 protected:
  // A directory cannot be removed while something is mounted on it, so the unmount comes before
  // the base class cleans up.
  void TearDown() override {
    if (mounted) umount(directory.c_str());
    LearningFileTest::TearDown();
  }
  // Saves through inChild and returns the error text it collected. dropRights matters for tests
  // based on mode bits, which root would bypass.
  std::string saveInChild(TLearningDictionary& dictionary, bool dropRights) {
    return inChild(dropRights, [&] {
      dictionary.save();
      return 0;
    });
  }
  // Set once a tmpfs covers the whole directory; a test that mounts over a single file unmounts it
  // itself.
  bool mounted = false;
};

// Words of one reading are written by falling count, each as word, backslash, count: v with 2
// comes before w with 1. With no earlier file there is nothing to back up, so learn.dic is alone
// in the directory.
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
  // The counts decide the order but are not part of the words that search returns.
  EXPECT_EQ(again.search("k"), (std::vector<std::string>{"v", "w"}));
}

// Renaming a new file onto the link would replace the link itself, so the save has to work on the
// target. The backup lies beside the target, not beside the link, and holds the content from
// before the save.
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
  EXPECT_EQ(namesIn(directory + "/synced"),
            (std::vector<std::string>{"learn.dic", "learn.dic.bak"}));
  EXPECT_EQ(readFile(directory + "/synced/learn.dic.bak"), "k /old\\1/\n");
}

// Loading finds no file behind the link and starts empty; saving must still create the target and
// leave the link in place.
TEST_F(LearningSaveTest, ADanglingLinkIsFollowedAndItsTargetCreated) {
  ASSERT_EQ(mkdir(at("synced").c_str(), 0700), 0);
  ASSERT_EQ(symlink("synced/learn.dic", at("learn.dic").c_str()), 0);
  TLearningDictionary dictionary;
  dictionary.setAttribute("href", "learn.dic");
  dictionary.addWord("k", "w", 1);
  EXPECT_TRUE(dictionary.save());

  struct stat link;
  ASSERT_EQ(lstat(at("learn.dic").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(readFile(at("synced/learn.dic")), kHeader + "k /w\\1/\n");
}

// Without an href the words stay in memory and save touches no file.
TEST_F(LearningSaveTest, NoPathNoFile) {
  TLearningDictionary dictionary;
  dictionary.addWord("k", "w", 1);
  dictionary.save();
  EXPECT_TRUE(namesIn(directory).empty());
}

TEST_F(LearningSaveTest, ReadOnlyDirectoryWritesTheFileInPlaceOrSaysWhereItFailed) {
  writeFile(at("learn.dic"), kHeader + "k /w\\1/\n");
  TLearningDictionary dictionary;
  dictionary.setAttribute("href", "learn.dic");
  dictionary.addWord("k", "new", 5);
  // The directory takes no temporary file, the file itself is writable.
  ASSERT_EQ(chmod(at("learn.dic").c_str(), 0666), 0);
  // Mode 0555 forbids creating files here, which rules out both the temporary file and a backup.
  ASSERT_EQ(chmod(directory.c_str(), 0555), 0);

  std::string errors = saveInChild(dictionary, true);
  EXPECT_EQ(readFile(at("learn.dic")), kHeader + "k /new\\5/w\\1/\n");
  EXPECT_EQ(namesIn(directory), std::vector<std::string>{"learn.dic"});
  EXPECT_NE(errors.find(at("learn.dic") + ": creating a temporary file failed"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("in place"), std::string::npos) << errors;
  // One newline means one message: the fallback is reported on the same line as the step that
  // failed.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;

  // Neither the directory nor the file: nothing changes, and the line says which step failed.
  ASSERT_EQ(chmod(at("learn.dic").c_str(), 0444), 0);
  dictionary.addWord("k", "more", 9);
  // The callback returns 1 if save claims success, so the failure has to show in its return value
  // as well as in the message.
  errors = inChild(true, [&] { return dictionary.save() ? 1 : 0; });  // must report failure
  EXPECT_EQ(readFile(at("learn.dic")), kHeader + "k /new\\5/w\\1/\n");
  EXPECT_NE(errors.find(at("learn.dic") + ": opening the file to write it in place failed: "),
            std::string::npos)
      << errors;
}

// A mount point cannot be replaced by a rename, so the save must fall back to writing into the
// existing file. The write then reaches elsewhere.dic, the same file under another name.
TEST_F(LearningSaveTest, AFileMountedOnItsOwnIsWrittenInPlace) {
  writeFile(at("learn.dic"), kHeader);
  writeFile(at("elsewhere.dic"), kHeader + "k /w\\1/\n");
  if (mount(at("elsewhere.dic").c_str(), at("learn.dic").c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount here (" << std::strerror(errno) << ")";
  }
  TLearningDictionary dictionary;
  dictionary.setAttribute("href", "learn.dic");
  dictionary.addWord("k", "v", 3);
  const std::string errors = saveInChild(dictionary, false);
  // Read before the unmount, after which the path shows the header-only file underneath again.
  const std::string seen = readFile(at("learn.dic"));
  umount(at("learn.dic").c_str());
  EXPECT_EQ(seen, kHeader + "k /v\\3/w\\1/\n");
  EXPECT_EQ(readFile(at("elsewhere.dic")), kHeader + "k /v\\3/w\\1/\n");
  EXPECT_NE(errors.find(at("learn.dic") + ": renaming the temporary file failed: "),
            std::string::npos)
      << errors;
  // The backup remains, but the temporary file whose rename failed must be gone.
  EXPECT_EQ(namesIn(directory),
            (std::vector<std::string>{"elsewhere.dic", "learn.dic", "learn.dic.bak"}));
}

TEST_F(LearningSaveTest, FullDiskKeepsTheOldFile) {
  if (mount("tsumiki-test", directory.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                 << "); the full-disk case is not tested";
  }
  mounted = true;
  const std::string old = ";; okuri-ari entries.\n;; okuri-nasi entries.\nk /w\\1/\n";
  // Written after the mount, since the tmpfs hides whatever the directory held before.
  std::ofstream(directory + "/learn.dic", std::ios::binary) << old;
  TLearningDictionary dictionary;
  dictionary.setAttribute("href", "learn.dic");
  // Each entry takes at least 18 bytes, as in "reading0 /word\1/" and its LF, so 20000 of them
  // need over 360000 bytes where the disk has 65536.
  for (int i = 0; i < 20000; ++i) dictionary.addWord("reading" + std::to_string(i), "word", 1);

  std::string errors = saveInChild(dictionary, false);
  EXPECT_EQ(readFile(directory + "/learn.dic"), old);
  // The small backup still fits; the half-written temporary file must not be left behind to fill
  // the disk.
  EXPECT_EQ(namesIn(directory), (std::vector<std::string>{"learn.dic", "learn.dic.bak"}));
  EXPECT_NE(errors.find("learn.dic"), std::string::npos) << errors;
}

}  // namespace
}  // namespace Tsumiki
