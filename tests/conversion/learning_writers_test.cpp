// Several writers of one learning file: programs saving at the same moment, and a tree that
// is replaced (a reload) while its words could not be saved.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "conversion/learning_dictionary.h"
#include "conversion/learning_file.h"
#include "learning_files.h"

namespace Tsumiki {
namespace {

// Checks that learnt words outlast a rival for the same learning file, be it another process, a
// held lock or a full disk. The first two tests drive TLearningFile directly, with load, then
// apply, then save; the last goes through TLearningDictionary objects that replace one another.
// The words are looked for on disk once the children have ended, the lock is released or the space
// is freed.
class LearningWritersTest : public LearningFileTest {};

// Words of `table` whose reading begins with `prefix`.
int wordsWith(const TLearningTable& table, const std::string& prefix) {
  int found = 0;
  for (const auto& [reading, words] : table.entries)
    if (reading.compare(0, prefix.size(), prefix) == 0) found += int(words.size());
  return found;
}

TEST_F(LearningWritersTest, TwoProcessesSavingInALoopLoseNoWord) {
  constexpr int kRounds = 400;
  writeFile(at("learn.dic"), kHeader);
  std::vector<pid_t> children;
  for (const char* prefix : {"a", "b"}) {
    pid_t child = fork();
    if (child == 0) {
      TLearningFile file(at("learn.dic"));
      TLearningTable table;
      // Loaded only once: from then on each save has to take in what the other process has written
      // meanwhile, or the last writer would wipe out its words.
      file.load(table, 0xFFFF);
      int failed = 0;
      for (int i = 0; i < kRounds; ++i) {
        file.apply({{prefix + std::to_string(i), "w", 1, 0xFFFF}});
        if (!file.save().ok) ++failed;
      }
      _exit(failed == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
  }
  TLearningTable onDisk;
  onDisk.readText(readFile(at("learn.dic")), 0xFFFF);
  EXPECT_EQ(wordsWith(onDisk, "a"), kRounds);
  EXPECT_EQ(wordsWith(onDisk, "b"), kRounds);
}

TEST_F(LearningWritersTest, ASaveWaitsForItsTurnAWhileThenKeepsTheWords) {
  TLearningFile::setLockWait(std::chrono::milliseconds(200));
  TLearningFile file(at("learn.dic"));
  TLearningTable table;
  file.load(table, 0xFFFF);
  file.apply({{"k", "w", 1, 0xFFFF}});
  {
    std::string error;
    // Held by this same process but through another object, and the save must still find the lock
    // taken. The end of the block destroys it, which lets the next save through.
    FileLock other = FileLock::take(at("learn.dic"), 0600, std::chrono::milliseconds(0), error);
    ASSERT_TRUE(other.held()) << error;
    const TLearningFile::Result held = file.save();
    EXPECT_FALSE(held.ok);
    ASSERT_EQ(held.lines.size(), 1u);
    EXPECT_EQ(held.lines[0], at("learn.dic") + ": not saved: " + at("learn.dic.lock") +
                                 ": another program has held this lock for 200 ms; learnt "
                                 "words are kept for the next save");
    EXPECT_FALSE(stampOf(at("learn.dic")).exists);
  }
  // Nothing is applied again: the word comes from what the refused save kept.
  EXPECT_TRUE(file.save().ok);
  EXPECT_EQ(readFile(at("learn.dic")), kHeader + "k /w\\1/\n");
}

// Disk full, words learnt, the configuration read again: the tree that learnt them goes, a new
// one reads the file; the words must reach it, and the file once there is room.
TEST_F(LearningWritersTest, WordsThatCouldNotBeSavedSurviveAReload) {
  if (mount("tsumiki-test", directory.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
  }
  struct Case {
    const char* what;
    int freePages;  // left on the disk when the save fails
    bool inUnsaved;
  } cases[] = {
      {"no room at all: kept in memory", 0, false},
      {"room for NAME.unsaved only", 2, true},
  };
  // This comes to 10335 bytes, more than the two pages (8192 bytes) free in the second case, so a
  // full new copy cannot fit but a short file with three words can.
  std::string old = kHeader;
  for (int i = 0; i < 800; ++i) old += "old" + std::to_string(i) + " /w\\1/\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::system(("rm -f '" + directory + "'/*").c_str());
    writeFile(at("learn.dic"), old);
    auto tree = std::make_unique<TLearningDictionary>();
    tree->setAttribute("href", "learn.dic");
    // Fill the disk, then give back what the case leaves free.
    const std::string filler = at("filler");
    FILE* out = std::fopen(filler.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::string page(4096, 'x');
    // Flushing after each page makes a full disk show at once instead of staying hidden in the
    // stdio buffer.
    while (std::fwrite(page.data(), 1, page.size(), out) == page.size() && std::fflush(out) == 0) {
    }
    std::fclose(out);
    struct stat full;
    ASSERT_EQ(stat(filler.c_str(), &full), 0);
    // Rounds the size down to whole pages, then takes off the ones to free: 40960 bytes with
    // freePages 2 becomes 32768.
    ASSERT_EQ(truncate(filler.c_str(),
                       std::max<off_t>(0, full.st_size / 4096 * 4096 - c.freePages * 4096)),
              0);
    for (const char* word : {"one", "two", "three"}) tree->addWord("new", word, 1);
    EXPECT_FALSE(tree->save());
    // The tree goes before the next one exists, so its words can reach the new one only through
    // something that outlives it, in memory or in learn.dic.unsaved.
    tree.reset();
    EXPECT_EQ(readFile(at("learn.dic")), old);
    EXPECT_EQ(stampOf(at("learn.dic.unsaved")).exists, c.inUnsaved);

    TLearningDictionary reloaded;
    reloaded.setAttribute("href", "learn.dic");
    EXPECT_EQ(reloaded.search("new"), (std::vector<std::string>{"one", "two", "three"}));
    unlink(filler.c_str());
    EXPECT_TRUE(reloaded.save());
    TLearningTable saved;
    saved.readText(readFile(at("learn.dic")), 0xFFFF);
    EXPECT_EQ(saved.entries["new"].size(), 3u);
    // The 800 old readings and "new", whose three words share one reading.
    EXPECT_EQ(saved.entries.size(), 801u);
    EXPECT_FALSE(stampOf(at("learn.dic.unsaved")).exists);
  }
  umount(directory.c_str());
}

}  // namespace
}  // namespace Tsumiki
