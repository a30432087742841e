// What the learning save leaves readable by others, and files it must not write: copies of a
// private file, links another user planted, files that are no learning dictionary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "conversion/learning_dictionary.h"
#include "learning_files.h"

namespace Tsumiki {
namespace {

class LearningExposureTest : public LearningFileTest {
 protected:
  void SetUp() override {
    LearningFileTest::SetUp();
    oldMask = umask(022);
  }
  void TearDown() override {
    umask(oldMask);
    LearningFileTest::TearDown();
  }
  static mode_t modeOf(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }
  // The file in the private folder that stands for `path`.
  std::string keptFor(const std::string& path, const char* suffix) const {
    std::string name;
    for (char c : path) name += c == '/' ? std::string("%2F") : std::string(1, c);
    return state.path() + "/tsumikifude/" + name + suffix;
  }
  mode_t oldMask = 0;
};

TEST_F(LearningExposureTest, CopiesAreNoMoreOpenThanThePrivateFile) {
  writeFile(at("learn.dic"), kHeader + "k /w\\1/\n");
  ASSERT_EQ(chmod(at("learn.dic").c_str(), 0600), 0);
  // A backup left world-readable by an older version is made private when renewed.
  writeFile(at("learn.dic.bak"), kHeader);
  ASSERT_EQ(chmod(at("learn.dic.bak").c_str(), 0644), 0);
  struct timespec old[2] = {{0, 0}, {0, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, at("learn.dic.bak").c_str(), old, 0), 0);
  {
    TLearningDictionary dictionary;
    dictionary.setAttribute("href", "learn.dic");
    dictionary.addWord("k", "v", 1);
    ASSERT_TRUE(dictionary.save());
  }
  EXPECT_EQ(modeOf(at("learn.dic")), 0600u);
  EXPECT_EQ(modeOf(at("learn.dic.bak")), 0600u);
  EXPECT_EQ(readFile(at("learn.dic.bak")), kHeader + "k /w\\1/\n");

  // Words for a file that cannot be read go to NAME.unsaved, as private as the file.
  if (getuid() == 0) {
    ASSERT_EQ(chown(directory.c_str(), kNobody, kNobody), 0);
    inChild(true, [] {
      TLearningDictionary dictionary;
      dictionary.setAttribute("href", "learn.dic");
      dictionary.addWord("x", "y", 1);
      return dictionary.save() ? 1 : 0;
    });
    EXPECT_EQ(readFile(at("learn.dic.unsaved")), kHeader + "x /y\\1/\n");
    EXPECT_EQ(modeOf(at("learn.dic.unsaved")), 0600u);
  }

  // A new file in a folder open to no one else, and in a folder the save makes.
  for (const char* name : {"fresh.dic", "made/for/it/fresh.dic"}) {
    SCOPED_TRACE(name);
    TLearningDictionary dictionary;
    dictionary.setAttribute("href", name);
    dictionary.addWord("k", "w", 1);
    ASSERT_TRUE(dictionary.save());
    EXPECT_EQ(modeOf(at(name)), 0600u);
  }
  EXPECT_EQ(modeOf(at("made")), 0700u);
  EXPECT_EQ(modeOf(at("made/for/it")), 0700u);
}

TEST_F(LearningExposureTest, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
  const std::string shared = at("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  // Another user's own learning file: only the rule about links keeps it out of reach.
  const std::string secret = kHeader + "their /words\\9/\n";
  writeFile(at("victim"), secret);
  ASSERT_EQ(chmod(at("victim").c_str(), 0600), 0);
  struct Case {
    const char* what;
    uid_t linkOwner;
    bool followed;
    bool folderLink;  // the link is a folder on the way: shared/folder/victim
  } cases[] = {
      {"this user's own link", getuid(), true, false},
      {"planted by another user", 12345, false, false},
      {"a folder on the way, planted", 12345, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(at("target.dic"), kHeader);
    std::system(("rm -rf '" + shared + "'/* '" + state.path() + "'/*").c_str());
    const std::string planted = shared + (c.folderLink ? "/folder" : "/learn.dic");
    const std::string link = shared + (c.folderLink ? "/folder/victim" : "/learn.dic");
    const std::string to = c.followed ? at("target.dic") : c.folderLink ? directory : at("victim");
    ASSERT_EQ(symlink(to.c_str(), planted.c_str()), 0);
    ASSERT_EQ(lchown(planted.c_str(), c.linkOwner, c.linkOwner), 0);
    const std::string errors = inChild(false, [&] {
      TLearningDictionary dictionary;
      dictionary.setAttribute("href", link);
      dictionary.addWord("k", "w", 1);
      return dictionary.save() == c.followed ? 0 : 1;
    });
    EXPECT_EQ(readFile(at("victim")), secret);
    EXPECT_EQ(access(at("victim.bak").c_str(), F_OK), -1);
    if (c.followed) {
      EXPECT_EQ(readFile(at("target.dic")), kHeader + "k /w\\1/\n");
      EXPECT_EQ(errors, "");
      continue;
    }
    EXPECT_NE(errors.find(link +
                          ": not used: it is a symbolic link that user 12345 made in the "
                          "shared folder " +
                          shared + ", not followed"),
              std::string::npos)
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;  // load, save
    // The words wait in this user's private folder, not in the shared one.
    EXPECT_EQ(readFile(keptFor(link, ".unsaved")), kHeader + "k /w\\1/\n");
    EXPECT_EQ(modeOf(keptFor(link, ".unsaved")), 0600u);
    EXPECT_EQ(namesIn(shared), std::vector<std::string>{c.folderLink ? "folder" : "learn.dic"});
  }
}

TEST_F(LearningExposureTest, AFileThatIsNoLearningDictionaryIsNotSavedOver) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a password file", "root:x:0:0:root:/root:/bin/bash\n"},
      {"notes", "k /w\\1/\nmy notes for today\n"},
      {"binary", std::string("\x7f"
                             "ELF\0\0\0",
                             7) +
                     " /x/\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(at("notes.txt"), c.text);
    unlink(at("notes.txt.unsaved").c_str());
    const std::string errors = inChild(false, [] {
      TLearningDictionary dictionary;
      dictionary.setAttribute("href", "notes.txt");
      if (!dictionary.getEntries().empty()) return 1;
      dictionary.addWord("k", "v", 1);
      return dictionary.save() ? 2 : 0;
    });
    EXPECT_EQ(readFile(at("notes.txt")), c.text);
    EXPECT_EQ(readFile(at("notes.txt.unsaved")), kHeader + "k /v\\1/\n");
    EXPECT_NE(errors.find(at("notes.txt") + ": not used: line "), std::string::npos) << errors;
  }
  // SKK dictionaries read as learning dictionaries stay usable.
  writeFile(at("skk.dic"), ";; -*- fundamental -*-\nかんじ /漢字/幹事/\n");
  TLearningDictionary skk;
  skk.setAttribute("href", "skk.dic");
  skk.addWord("k", "w", 1);
  EXPECT_TRUE(skk.save());
}

}  // namespace
}  // namespace Tsumiki
