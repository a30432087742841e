// Saving the learning dictionary to disk, including disks that refuse the write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "conversion/learning_dictionary.h"
#include "learning_files.h"

namespace Tsumiki {
namespace {

// Saves learnt words against real obstacles, made with permissions, mounts, links and a file size
// limit, and judges the result by the bytes and names left on disk and by what was printed. A test
// usually points a dictionary at the scratch directory through href, adds words and saves. Where
// rights or messages matter the save runs in a forked child, so the parent learns its outcome only
// from files, exit status and captured standard error. Tests that need a mount skip where the
// system refuses one.
class LearningSaveTest : public LearningFileTest {
 protected:
  void TearDown() override {
    // Unmounting comes first: the scratch directory object is destroyed after TearDown, and a
    // directory with something mounted on it cannot be removed.
    if (mounted) umount(directory.c_str());
    LearningFileTest::TearDown();
  }
  // The child saves its own copy of the dictionary, so the parent's object stays as it was before
  // the call. Returning 0 whatever save() answers keeps inChild's exit check quiet when the test
  // wants a failed save.
  std::string saveInChild(TLearningDictionary& dictionary, bool dropRights) {
    return inChild(dropRights, [&] {
      dictionary.save();
      return 0;
    });
  }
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
  // The word with the larger number comes first, v with 2 before w with 1, though w was added
  // earlier.
  EXPECT_EQ(readFile(directory + "/learn.dic"),
            ";; okuri-ari entries.\n;; okuri-nasi entries.\nk /v\\2/w\\1/\n");
  EXPECT_EQ(namesIn(directory), (std::vector<std::string>{"learn.dic", "learn.dic.lock"}));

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
  // lstat looks at the link itself; stat would follow it and could not tell a kept link from a
  // file put in its place.
  ASSERT_EQ(lstat((directory + "/learn.dic").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(readFile(directory + "/synced/learn.dic"),
            ";; okuri-ari entries.\n;; okuri-nasi entries.\nk /new\\2/old\\1/\n");
  EXPECT_EQ(namesIn(directory + "/synced"),
            (std::vector<std::string>{"learn.dic", "learn.dic.bak", "learn.dic.lock"}));
  EXPECT_EQ(readFile(directory + "/synced/learn.dic.bak"), "k /old\\1/\n");
}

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
  // Mode 0555 stops new names and renames in the directory, while the 0666 file can still be
  // opened for writing. Root is not bound by either, hence the child that drops its rights.
  ASSERT_EQ(chmod(directory.c_str(), 0555), 0);

  std::string errors = saveInChild(dictionary, true);
  EXPECT_EQ(readFile(at("learn.dic")), kHeader + "k /new\\5/w\\1/\n");
  // The child could not have created the lock file in this directory, so it dates from the
  // parent's calls before the chmod.
  EXPECT_EQ(namesIn(directory), (std::vector<std::string>{"learn.dic", "learn.dic.lock"}));
  EXPECT_NE(errors.find(at("learn.dic") + ": creating a temporary file failed"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("in place"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;

  // Neither the directory nor the file: nothing changes, and the line says which step failed.
  ASSERT_EQ(chmod(at("learn.dic").c_str(), 0444), 0);
  dictionary.addWord("k", "more", 9);
  errors = inChild(true, [&] { return dictionary.save() ? 1 : 0; });  // must report failure
  EXPECT_EQ(readFile(at("learn.dic")), kHeader + "k /new\\5/w\\1/\n");
  EXPECT_NE(errors.find(at("learn.dic") + ": opening the file to write it in place failed: "),
            std::string::npos)
      << errors;
}

TEST_F(LearningSaveTest, AFileMountedOnItsOwnIsWrittenInPlace) {
  writeFile(at("learn.dic"), kHeader);
  writeFile(at("elsewhere.dic"), kHeader + "k /w\\1/\n");
  // Renaming onto a mount point fails while writing through it works, so the bind mount forces an
  // in-place write even though the directory takes new files.
  if (mount(at("elsewhere.dic").c_str(), at("learn.dic").c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount here (" << std::strerror(errno) << ")";
  }
  TLearningDictionary dictionary;
  dictionary.setAttribute("href", "learn.dic");
  dictionary.addWord("k", "v", 3);
  const std::string errors = saveInChild(dictionary, false);
  // Read before unmounting: afterwards learn.dic is again the file underneath, which was given
  // only the header.
  const std::string seen = readFile(at("learn.dic"));
  umount(at("learn.dic").c_str());
  EXPECT_EQ(seen, kHeader + "k /v\\3/w\\1/\n");
  // elsewhere.dic is the very file that was mounted, so finding v here shows that its own bytes
  // were rewritten.
  EXPECT_EQ(readFile(at("elsewhere.dic")), kHeader + "k /v\\3/w\\1/\n");
  EXPECT_NE(errors.find(at("learn.dic") + ": renaming the temporary file failed: "),
            std::string::npos)
      << errors;
  EXPECT_EQ(namesIn(directory), (std::vector<std::string>{"elsewhere.dic", "learn.dic",
                                                          "learn.dic.bak", "learn.dic.lock"}));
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
  // Each line is 17 bytes plus the digits of i, about 429 kB in all, far beyond the 64 kB of the
  // tmpfs.
  for (int i = 0; i < 20000; ++i) dictionary.addWord("reading" + std::to_string(i), "word", 1);

  std::string errors = saveInChild(dictionary, false);
  EXPECT_EQ(readFile(directory + "/learn.dic"), old);
  EXPECT_EQ(namesIn(directory),
            (std::vector<std::string>{"learn.dic", "learn.dic.bak", "learn.dic.lock"}));
  EXPECT_NE(errors.find("learn.dic"), std::string::npos) << errors;
}

// A folder that takes no new file: the file is written in place. A kill half way through must
// leave every word the file had.
TEST_F(LearningSaveTest, AKillHalfWayThroughAnInPlaceWriteLosesNoOldWord) {
  // Each line is 12 bytes, as 1000 + i has four digits throughout; with the 45-byte header the old
  // file is 2445 bytes.
  std::string old = kHeader;
  for (int i = 0; i < 200; ++i) old += "b" + std::to_string(1000 + i) + " /w\\1/\n";
  writeFile(at("learn.dic"), old);
  ASSERT_EQ(chmod(at("learn.dic").c_str(), 0666), 0);
  ASSERT_EQ(chmod(directory.c_str(), 0555), 0);
  std::fflush(stderr);
  // A plain fork, because inChild expects a normal exit with status 0 and this child has to die by
  // a signal.
  pid_t child = fork();
  if (child == 0) {
    if (!std::freopen("/dev/null", "w", stderr)) _exit(90);
    if (getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(91);
    TLearningDictionary dictionary;
    dictionary.setAttribute("href", "learn.dic");
    // Words that sort before the old ones: the new file's first bytes are all new.
    for (int i = 0; i < 400; ++i) dictionary.addWord("a" + std::to_string(1000 + i), "w", 1);
    // The process is killed (SIGXFSZ) as soon as a write passes the old file's size.
    const rlimit limit = {rlim_t(old.size() + 100), RLIM_INFINITY};
    // The limit is 2445 + 100 = 2545 bytes, while old and new words together need 45 + 600 * 12 =
    // 7245, so the save cannot finish.
    setrlimit(RLIMIT_FSIZE, &limit);
    dictionary.save();
    // Reached only if the save survived the limit; the parent then sees a normal exit and the test
    // fails.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
  TLearningTable onDisk;
  onDisk.readText(readFile(at("learn.dic")), 0xFFFF);
  int kept = 0;
  for (int i = 0; i < 200; ++i) kept += int(onDisk.entries.count("b" + std::to_string(1000 + i)));
  EXPECT_EQ(kept, 200);
}

TEST_F(LearningSaveTest, AnInterruptedInPlaceWriteIsCompletedFromItsJournal) {
  const std::string intended = kHeader + "a /new\\1/\nb /old\\2/\nc /old\\1/\n";
  // Killed after "a" and half of "b": the rest is what the old file had there.
  writeFile(at("learn.dic"), kHeader + "a /new\\1/\nb /o" + "c /old\\1/\n");
  std::string name;
  // The journal is named after the full path with each slash written as %2F: /tmp/x/learn.dic
  // gives %2Ftmp%2Fx%2Flearn.dic.journal.
  for (char c : at("learn.dic")) name += c == '/' ? std::string("%2F") : std::string(1, c);
  const std::string journal = state.path() + "/tsumikifude/" + name + ".journal";
  ASSERT_EQ(mkdir((state.path() + "/tsumikifude").c_str(), 0700), 0);
  writeFile(journal, intended);
  // No save is called here: using the dictionary is enough to put the file right from the journal,
  // which is then removed.
  const std::string errors = inChild(false, [] {
    TLearningDictionary dictionary;
    dictionary.setAttribute("href", "learn.dic");
    return dictionary.search("b") == std::vector<std::string>{"old"} ? 0 : 1;
  });
  EXPECT_EQ(readFile(at("learn.dic")), intended);
  EXPECT_EQ(access(journal.c_str(), F_OK), -1);
  EXPECT_EQ(errors, "");  // loading says nothing; it only repairs
}

TEST_F(LearningSaveTest, AFileCutShortSinceItWasReadIsSaidSoAndItsLostWordsKept) {
  std::string full = kHeader;
  for (int i = 0; i < 30; ++i) full += "r" + std::to_string(10 + i) + " /w\\2/\n";
  // The full file is 45 + 30 * 10 = 345 bytes, so the half is 172: twelve whole lines, r10 to r21,
  // then r22 broken off after its backslash.
  for (const std::string& cut : {std::string(), full.substr(0, full.size() / 2)}) {
    SCOPED_TRACE(cut.size());
    writeFile(at("learn.dic"), full);
    TLearningDictionary dictionary;
    // The file is read here, before it is cut; a dictionary that first met the cut file could not
    // know the words it had lost.
    dictionary.setAttribute("href", "learn.dic");
    writeFile(at("learn.dic"), cut);  // emptied or cut by another, as a kill once could
    dictionary.addWord("new", "w", 1);
    const std::string errors = inChild(false, [&] { return dictionary.save() ? 0 : 1; });
    TLearningTable onDisk;
    onDisk.readText(readFile(at("learn.dic")), 0xFFFF);
    // The 30 old readings and "new". r39 was the last line, so both cuts had lost it.
    EXPECT_EQ(onDisk.entries.size(), 31u);
    EXPECT_EQ(onDisk.entries["r39"], (TLearningTable::WordList{{2, "w"}}));
    EXPECT_NE(errors.find(at("learn.dic") + ": "), std::string::npos) << errors;
    EXPECT_NE(errors.find(" words are missing from it ("), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

}  // namespace
}  // namespace Tsumiki
