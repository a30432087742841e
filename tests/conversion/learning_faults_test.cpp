// Learning files that cannot be read, that are no regular files, that another writer changed,
// and what killed saves leave behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#include "conversion/learning_dictionary.h"
#include "conversion/skk_dictionary.h"
#include "learning_files.h"

namespace Tsumiki {
namespace {

using Names = std::vector<std::string>;

class LearningFaultsTest : public LearningFileTest {
 protected:
  // Sets the file's times `seconds` into the past.
  void age(const std::string& path, int seconds) {
    struct timeval times[2];
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(utimes(path.c_str(), times), 0) << path;
  }
};

TEST_F(LearningFaultsTest, AFileThatExistsButCannotBeReadIsNeverSavedOver) {
  if (getuid() != 0) GTEST_SKIP() << "needs root, to make files another user cannot read";
  const std::string words = kHeader + "k /many\\7/\n";
  struct Case {
    const char* what;
    mode_t mode;
    uid_t owner;  // the child runs as nobody
  };
  const Case cases[] = {
      {"write-only, own file", 0200, kNobody},
      {"another owner's 0600 file", 0600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is nobody's (a folder everyone may write would keep the words elsewhere).
    ASSERT_EQ(chown(directory.c_str(), kNobody, kNobody), 0);
    writeFile(at("learn.dic"), words);
    ASSERT_EQ(chown(at("learn.dic").c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(at("learn.dic").c_str(), c.mode), 0);

    const std::string errors = inChild(true, [] {
      TLearningDictionary dictionary;
      dictionary.setAttribute("href", "learn.dic");
      if (!dictionary.getEntries().empty()) return 1;
      dictionary.addWord("k", "new", 1);
      dictionary.addWord("x", "y", 2);
      return dictionary.save() ? 2 : 0;  // the file was not saved: that is a failure to say
    });
    EXPECT_EQ(readFile(at("learn.dic")), words);
    EXPECT_EQ(readFile(at("learn.dic.unsaved")), kHeader + "k /new\\1/\nx /y\\2/\n") << errors;
    EXPECT_NE(errors.find(at("learn.dic") + ": cannot read: Permission denied"), std::string::npos)
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;  // load, save

    // A second run that cannot read it either adds to what is kept, overwriting nothing.
    inChild(true, [] {
      TLearningDictionary dictionary;
      dictionary.setAttribute("href", "learn.dic");
      dictionary.addWord("k", "new", 1);
      return dictionary.save() ? 2 : 0;
    });
    EXPECT_EQ(readFile(at("learn.dic.unsaved")), kHeader + "k /new\\2/\nx /y\\2/\n");

    // Repaired: the next load takes the kept words in, and its save removes NAME.unsaved.
    {
      TLearningDictionary dictionary;
      dictionary.setAttribute("href", "learn.dic");
      EXPECT_EQ(dictionary.search("k"), (std::vector<std::string>{"many", "new"}));
      EXPECT_TRUE(dictionary.save());
    }
    EXPECT_EQ(readFile(at("learn.dic")), kHeader + "k /many\\7/new\\2/\nx /y\\2/\n");
    EXPECT_EQ(namesIn(directory),
              (Names{"learn.dic", "learn.dic.bak", "learn.dic.lock", "learn.dic.unsaved.lock"}));
    std::system(("rm -f '" + directory + "'/*").c_str());
  }
}

TEST_F(LearningFaultsTest, SpecialFilesAreNeitherReadNorReplaced) {
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", at("zero").c_str()), 0);
  ASSERT_EQ(mkdir(at("folder").c_str(), 0700), 0);
  std::vector<std::string> specials = {"fifo", "zero", "folder"};
  // A device node of its own, where the container lets root make one.
  if (mknod(at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) specials.push_back("null");

  for (const std::string& name : specials) {
    SCOPED_TRACE(name);
    struct stat before;
    ASSERT_EQ(lstat(at(name).c_str(), &before), 0);
    const std::string errors = inChild(false, [&] {
      TLearningDictionary learning;
      learning.setAttribute("href", name);
      if (!learning.getEntries().empty()) return 1;
      learning.addWord("k", "w", 1);
      if (learning.save()) return 2;
      TSkkDictionary skk;
      skk.setAttribute("href", name);
      return skk.search("k").empty() && skk.readingCount() == 0 ? 0 : 3;
    });
    struct stat after;
    ASSERT_EQ(lstat(at(name).c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // One line when the learning file is read, one at the save, one for the SKK file.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 3) << errors;
    EXPECT_NE(errors.find(at(name) + ": not read: it is "), std::string::npos) << errors;
    EXPECT_NE(errors.find(at(name) + ": not saved: it is not a regular file"), std::string::npos)
        << errors;
  }
  Names expected = {"fifo", "folder", "zero"};
  if (specials.size() == 4) expected.insert(expected.begin() + 2, "null");
  EXPECT_EQ(namesIn(directory), expected);  // no NAME.unsaved, no temporary, no backup
}

TEST_F(LearningFaultsTest, AnotherWritersWordsAreKeptAndCountsAdded) {
  writeFile(at("learn.dic"), kHeader + "k /a\\3/b\\1/\n");
  TLearningDictionary first;
  first.setAttribute("maxcount", "10");
  first.setAttribute("href", "learn.dic");
  TLearningDictionary second;
  second.setAttribute("maxcount", "10");
  second.setAttribute("href", "learn.dic");

  first.addWord("k", "b", 4);  // b: 5
  first.addWord("f", "only", 1);
  first.addWord("k", "a", 5);  // a: 8
  ASSERT_TRUE(first.save());
  second.addWord("k", "b", 1);  // the file's 5, plus 1
  second.addWord("k", "a", 5);  // the file's 8, plus 5, held at 10
  second.addWord("s", "mine", 2);
  ASSERT_TRUE(second.save());
  EXPECT_EQ(readFile(at("learn.dic")), kHeader + "f /only\\1/\nk /a\\10/b\\6/\ns /mine\\2/\n");

  // The first writer saves again: its own additions since its last save count, once.
  first.addWord("s", "mine", 1);
  ASSERT_TRUE(first.save());
  EXPECT_EQ(readFile(at("learn.dic")), kHeader + "f /only\\1/\nk /a\\10/b\\6/\ns /mine\\3/\n");
  second.addWord("t", "t", 1);
  ASSERT_TRUE(second.save());
  const std::string merged = kHeader + "f /only\\1/\nk /a\\10/b\\6/\ns /mine\\3/\nt /t\\1/\n";
  EXPECT_EQ(readFile(at("learn.dic")), merged);
  // Nothing changed since its own save: what it writes still holds the other side's words.
  second.addWord("t", "t", 1);
  ASSERT_TRUE(second.save());
  EXPECT_EQ(readFile(at("learn.dic")),
            kHeader + "f /only\\1/\nk /a\\10/b\\6/\ns /mine\\3/\nt /t\\2/\n");
}

TEST_F(LearningFaultsTest, OneBackupADayOrBeforeTheFileShrinksByHalf) {
  const std::string first = kHeader + "k /w\\1/\n";
  writeFile(at("learn.dic"), first);
  TLearningDictionary dictionary;
  dictionary.setAttribute("href", "learn.dic");
  ASSERT_TRUE(dictionary.save());
  EXPECT_EQ(readFile(at("learn.dic.bak")), first);

  dictionary.addWord("k", "v", 1);
  ASSERT_TRUE(dictionary.save());
  EXPECT_EQ(readFile(at("learn.dic.bak")), first) << "replaced again the same day";

  age(at("learn.dic.bak"), 25 * 3600);
  const std::string second = readFile(at("learn.dic"));
  dictionary.addWord("k", "u", 1);
  ASSERT_TRUE(dictionary.save());
  EXPECT_EQ(readFile(at("learn.dic.bak")), second) << "a day old: replaced";

  // Another writer left a file twice the size of what the next save writes (comments are not
  // kept): the backup takes it, though it is from today.
  const std::string large = readFile(at("learn.dic")) + ";" + std::string(200, 'x') + "\n";
  writeFile(at("learn.dic"), large);
  ASSERT_TRUE(dictionary.save());
  EXPECT_EQ(readFile(at("learn.dic.bak")), large);
}

TEST_F(LearningFaultsTest, LeftoversOfKilledSavesGoOurOwnOnly) {
  writeFile(at("learn.dic"), kHeader);
  struct Leftover {
    const char* name;
    std::string text;
    int ageSeconds;
    bool removed;
  };
  const Leftover files[] = {
      {"learn.dic.tsumiki-save.Ab12Cd", kHeader + "k /w\\1/\n", 3600, true},
      {"learn.dic.tsumiki-save.Ef34Gh", "", 3600, true},         // killed before it wrote
      {"learn.dic.Xy56Zw", kHeader + "k /w\\1/\n", 3600, true},  // an older version's name
      {"learn.dic.backup", "the user's own file\n", 3600, false},
      {"learn.dic.Qr78St", "not a learning file\n", 3600, false},
      {"learn.dic.tsumiki-save.Fresh1", kHeader, 0, false},  // another writer's save going on
      {"other.dic.tsumiki-save.Ab12Cd", kHeader, 3600, false},
  };
  for (const Leftover& f : files) {
    writeFile(at(f.name), f.text);
    age(at(f.name), f.ageSeconds);
  }
  TLearningDictionary dictionary;
  dictionary.setAttribute("href", "learn.dic");
  ASSERT_TRUE(dictionary.save());
  for (const Leftover& f : files) {
    EXPECT_EQ(access(at(f.name).c_str(), F_OK) != 0, f.removed) << f.name;
  }
}

TEST_F(LearningFaultsTest, PeriodicSavingWritesSoonAfterAChangeAndOnlyThen) {
  TLearningSaver::setInterval(std::chrono::milliseconds(50));
  TLearningDictionary dictionary;
  dictionary.setAttribute("href", "learn.dic");
  auto waitForFile = [&](const std::string& text) {
    for (int i = 0; i < 400 && readFile(at("learn.dic")) != text; ++i) usleep(10'000);
    return readFile(at("learn.dic"));
  };
  usleep(200'000);
  EXPECT_EQ(access(at("learn.dic").c_str(), F_OK), -1) << "saved with nothing learnt";
  dictionary.addWord("k", "w", 1);
  EXPECT_EQ(waitForFile(kHeader + "k /w\\1/\n"), kHeader + "k /w\\1/\n");
  dictionary.addWord("k", "v", 2);
  dictionary.addWord("x", "y", 1);
  EXPECT_EQ(waitForFile(kHeader + "k /v\\2/w\\1/\nx /y\\1/\n"),
            kHeader + "k /v\\2/w\\1/\nx /y\\1/\n");

  // Nothing learnt: the file stays as it is.
  const FileStamp saved = stampOf(at("learn.dic"));
  usleep(200'000);
  EXPECT_TRUE(stampOf(at("learn.dic")) == saved);
  dictionary.addWord("x", "z", 1);
  EXPECT_TRUE(dictionary.save());
  EXPECT_EQ(readFile(at("learn.dic")), kHeader + "k /v\\2/w\\1/\nx /y\\1/z\\1/\n");
}

}  // namespace
}  // namespace Tsumiki
