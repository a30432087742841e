// The cache of an skkdictionary element's files: a later load maps it and answers exactly as
// reading the files does; a changed file, or a cache that is not this user's own or is
// damaged, is never used (the cache is made again).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "conversion/skk_cache.h"
#include "conversion/skk_dictionary.h"
#include "sjis.h"
#include "tests/support/scratch_directory.h"
#include "text/load_notes.h"

namespace Tsumiki {
namespace {

namespace fs = std::filesystem;

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A dictionary file as one long in place: only a file that has been still is cached.
void writeOldFile(const std::string& path, const std::string& bytes) {
  writeFile(path, bytes);
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class SkkCacheTest : public ::testing::Test {
 protected:
  static constexpr int kReadings = 20000;  // enough bytes to be cached

  void SetUp() override {
    ASSERT_FALSE(scratch.path().empty());
    const char* old = std::getenv("XDG_CACHE_HOME");
    oldCache = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_CACHE_HOME", scratch.at("cache").c_str(), 1);
    // The first file: many readings, one of them again further down, an annotation, a CR LF
    // line and a character with no Shift_JIS form (EUC-JP's JIS X 0212), which leaves a note.
    std::string first = ";; okuri-nasi entries.\n";
    for (int i = 0; i < kReadings; ++i)
      first += "r" + std::to_string(i) + " /w" + std::to_string(i) + "/v" + std::to_string(i) +
               ";note/\n";
    first += "r7 /again/\r\nx /\x8F\xB0\xA1y/\n";
    writeOldFile(scratch.at("first.txt"), first);
    // The second file: a reading of the first, whose lines come after the first file's.
    writeOldFile(scratch.at("second.txt"), "r7 /second/\nz /zz//zzz/\n");
  }
  void TearDown() override {
    if (oldCache)
      setenv("XDG_CACHE_HOME", oldCache->c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
  }

  // The element as a configuration gives it: the files are read at the first search.
  std::unique_ptr<TSkkDictionary> element(std::vector<TLoadNote>* notes = nullptr) {
    TLoadNotes heard;
    auto dictionary = std::make_unique<TSkkDictionary>();
    dictionary->setAttribute("href", scratch.at("first.txt"));
    dictionary->setAttribute("href", scratch.at("second.txt"));
    dictionary->setAttribute("encoding", "euc-jp");
    dictionary->setAttribute("annotations", "drop");
    dictionary->search("r0");
    if (notes) *notes = heard.notes();
    return dictionary;
  }

  // The same files read without any cache.
  std::unique_ptr<TSkkDictionary> reference() {
    auto dictionary = std::make_unique<TSkkDictionary>();
    dictionary->setEncoding(TDictionaryEncoding::EucJp);
    dictionary->setDropAnnotations(true);
    EXPECT_TRUE(dictionary->loadFile(scratch.at("first.txt")));
    EXPECT_TRUE(dictionary->loadFile(scratch.at("second.txt")));
    return dictionary;
  }

  void expectSameAnswers(TSkkDictionary& dictionary, TSkkDictionary& expected) {
    EXPECT_EQ(dictionary.readingCount(), expected.readingCount());
    EXPECT_EQ(dictionary.candidateCount(), expected.candidateCount());
    size_t differing = 0;
    for (int i = -1; i <= kReadings; ++i) {
      const std::string reading = i < 0 ? "x" : i == kReadings ? "z" : "r" + std::to_string(i);
      if (dictionary.search(reading) != expected.search(reading) && ++differing <= 3)
        ADD_FAILURE() << reading << ": " << ::testing::PrintToString(dictionary.search(reading));
    }
    EXPECT_EQ(differing, 0u);
    std::string word;
    auto cursor = dictionary.candidates("r7");
    std::vector<std::string> walked;
    while (cursor->next(word)) walked.push_back(word);
    EXPECT_EQ(walked, (std::vector<std::string>{"w7", "v7", "again", "second"}));
  }

  // The one cache file made, or "".
  std::string cacheFile() {
    std::error_code error;
    std::string found;
    for (const auto& entry : fs::directory_iterator(scratch.at("cache/tsumikifude"), error))
      if (entry.path().extension() == ".cache") {
        EXPECT_TRUE(found.empty()) << "a second cache " << entry.path();
        found = entry.path().string();
      }
    return found;
  }

  Testing::ScratchDirectory scratch{"tsumiki-skk-cache-"};
  std::optional<std::string> oldCache;
};

TEST_F(SkkCacheTest, ALaterLoadMapsTheCacheAndAnswersAsTheFilesDo) {
  std::vector<TLoadNote> firstNotes, laterNotes;
  auto first = element(&firstNotes);
  const std::string cache = cacheFile();
  ASSERT_FALSE(cache.empty());
  struct stat info {};
  ASSERT_EQ(::stat(cache.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(fs::status(scratch.at("cache/tsumikifude")).permissions() & fs::perms::all,
            fs::perms::owner_all);

  // A mode the cache is never made with tells whether the later load made it again.
  ASSERT_EQ(::chmod(cache.c_str(), 0400), 0);
  auto later = element(&laterNotes);
  ASSERT_EQ(::stat(cache.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0400u) << "the cache was made again";
  auto expected = reference();
  expectSameAnswers(*first, *expected);
  expectSameAnswers(*later, *expected);
  // The notes of reading the files come with the cache too.
  ASSERT_EQ(laterNotes.size(), firstNotes.size());
  ASSERT_FALSE(firstNotes.empty());
  for (size_t i = 0; i < firstNotes.size(); ++i) {
    EXPECT_EQ(laterNotes[i].text, firstNotes[i].text);
    EXPECT_EQ(laterNotes[i].checkOnly, firstNotes[i].checkOnly);
  }

  // Text loaded after the mapped one joins it.
  later->load(std::string("r7 /more/\nnew /n/\n"));
  EXPECT_EQ(later->search("r7"), (std::vector<std::string>{"w7", "v7", "again", "second", "more"}));
  EXPECT_EQ(later->search("new"), std::vector<std::string>{"n"});
  EXPECT_EQ(later->search("r19999"), (std::vector<std::string>{"w19999", "v19999"}));
}

TEST_F(SkkCacheTest, AChangedFileIsReadAgain) {
  element();
  // Same size, same inode, other words: the time tells.
  writeOldFile(scratch.at("second.txt"), "r7 /SECOND/\nz /ZZ//ZZZ/\n");
  fs::last_write_time(scratch.at("second.txt"),
                      fs::last_write_time(scratch.at("second.txt")) + std::chrono::seconds(1));
  auto changed = element();
  EXPECT_EQ(changed->search("r7"), (std::vector<std::string>{"w7", "v7", "again", "SECOND"}));
  // Just written: read, not cached, until it has been still.
  writeFile(scratch.at("second.txt"), "r7 /third/\nz /ZZ//ZZZ/\n");
  fs::remove_all(scratch.at("cache"));
  EXPECT_EQ(element()->search("r7"), (std::vector<std::string>{"w7", "v7", "again", "third"}));
  EXPECT_EQ(cacheFile(), "");
  fs::remove(scratch.at("second.txt"));
  auto missing = element();
  EXPECT_EQ(missing->search("r7"), (std::vector<std::string>{"w7", "v7", "again"}));
  EXPECT_TRUE(missing->search("z").empty());
}

TEST_F(SkkCacheTest, ACacheNotOfThisUserOnlyOrDamagedIsMadeAgain) {
  struct Damage {
    const char* what;
    std::function<bool(const std::string& cache)> apply;  // false: cannot be done here
  };
  const std::vector<Damage> damages = {
      {"others may write it",
       [](const std::string& cache) { return ::chmod(cache.c_str(), 0622) == 0; }},
      {"owned by another user",
       [](const std::string& cache) {
         return ::geteuid() == 0 && ::chown(cache.c_str(), 65534, 65534) == 0;
       }},
      {"a link to a good cache",
       [this](const std::string& cache) {
         fs::rename(cache, scratch.at("good.cache"));
         fs::create_symlink(scratch.at("good.cache"), cache);
         return true;
       }},
      {"cut in half",
       [](const std::string& cache) {
         fs::resize_file(cache, fs::file_size(cache) / 2);
         return true;
       }},
      {"cut inside its header",
       [](const std::string& cache) {
         fs::resize_file(cache, 40);
         return true;
       }},
      {"empty",
       [](const std::string& cache) {
         fs::resize_file(cache, 0);
         return true;
       }},
      {"its header overwritten",
       [](const std::string& cache) {
         std::string bytes = readFile(cache);
         for (size_t i = 16; i < 256 && i < bytes.size(); ++i) bytes[i] = '\xFF';
         writeFile(cache, bytes);
         return true;
       }},
      {"everything after the header overwritten",
       [](const std::string& cache) {
         std::string bytes = readFile(cache);
         for (size_t i = 256; i < bytes.size(); ++i) bytes[i] = '\xFF';
         writeFile(cache, bytes);
         return true;
       }},
      {"its index overwritten (the end of the file)",
       [](const std::string& cache) {
         std::string bytes = readFile(cache);
         for (size_t i = bytes.size() - 300000; i < bytes.size(); ++i) bytes[i] = '\x01';
         writeFile(cache, bytes);
         return true;
       }},
  };
  auto expected = reference();
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    fs::remove_all(scratch.at("cache"));
    element();
    const std::string cache = cacheFile();
    ASSERT_FALSE(cache.empty());
    const std::string good = readFile(cache);
    if (!damage.apply(cache)) continue;
    auto loaded = element();
    expectSameAnswers(*loaded, *expected);
    EXPECT_TRUE(readFile(cache) == good) << "the damaged cache was kept";
    struct stat info {};
    ASSERT_EQ(::lstat(cache.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, ::geteuid());
  }
}

TEST(SkkIndexStored, OnlyAnIndexWhoseProbesAndChainsEndIsAdopted) {
  struct Case {
    const char* what;
    std::vector<uint64_t> slots;
    std::vector<uint32_t> next;
    size_t readings, lines;
    bool adopted;
  };
  const uint64_t tag = uint64_t(0xABCD) << 32;
  const Case cases[] = {
      {"two readings, one of two lines", {0, tag | 1, 0, tag | 2}, {3, 0, 0}, 2, 3, true},
      {"no free slot", {tag | 1, tag | 2}, {}, 2, 2, false},
      {"not a power of two", {0, tag | 1, 0}, {}, 1, 1, false},
      {"a line beyond the text", {0, tag | 4, 0, 0}, {}, 1, 3, false},
      {"line zero", {0, tag, 0, 0}, {}, 1, 3, false},
      {"readings miscounted", {0, tag | 1, 0, 0}, {}, 2, 3, false},
      {"a chain back to its start", {0, tag | 1, 0, tag | 2}, {3, 0, 1}, 2, 3, false},
      {"a chain to itself", {0, tag | 1, 0, 0}, {1}, 1, 3, false},
      {"a chain beyond the text", {0, tag | 1, 0, 0}, {9}, 1, 3, false},
      {"more next lines than lines", {0, tag | 1, 0, 0}, {0, 0, 0, 0}, 1, 3, false},
  };
  for (const Case& c : cases) {
    const TSkkIndex::Stored stored{c.slots.data(), c.slots.size(), c.next.data(), c.next.size(),
                                   c.readings};
    EXPECT_EQ(TSkkIndex::checkStored(stored, c.lines), c.adopted) << c.what;
  }
}

}  // namespace
}  // namespace Tsumiki
