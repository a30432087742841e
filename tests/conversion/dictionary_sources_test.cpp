// Dictionary files as they are found on a system: other encodings, annotations, file names
// beyond ASCII, the home directory, and the notes a file that cannot be read leaves.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "conversion/learning_dictionary.h"
#include "conversion/skk_annotations.h"
#include "conversion/skk_dictionary.h"
#include "sjis.h"
#include "tests/support/scratch_directory.h"
#include "text/dictionary_encoding.h"
#include "text/load_notes.h"
#include "text/program_directory.h"
#include "text/shift_jis_check.h"

namespace Tsumiki {
namespace {

// JIS X 0208 text in EUC-JP, from its Shift_JIS form by the JIS row and cell (kana and kanji).
std::string eucJp(const std::string& utf8) {
  const std::string sjis = sj(utf8);
  std::string euc;
  for (size_t i = 0; i < sjis.size(); ++i) {
    unsigned lead = static_cast<unsigned char>(sjis[i]);
    // ASCII is the same in both encodings. Any other byte is taken as the first of a pair, so
    // half-width kana, which are single bytes in Shift_JIS, must not be passed in.
    if (lead < 0x80) {
      euc += sjis[i];
      continue;
    }
    const unsigned trail = static_cast<unsigned char>(sjis[++i]);
    // Each lead byte covers two JIS rows, hence the doubling. Leads jump from 0x9F to 0xE0, and
    // subtracting 0x40 closes that gap. For あ, 0x82 0xA0, this gives row 0x23.
    unsigned row = ((lead >= 0xE0 ? lead - 0x40 : lead) - 0x81) * 2 + 0x21;
    unsigned cell;
    // A trail byte from 0x9F up belongs to the second row of the pair. For あ the row becomes 0x24
    // and the cell 0xA0 - 0x7E = 0x22, which ends up as 0xA4 0xA2.
    if (trail >= 0x9F) {
      ++row;
      cell = trail - 0x7E;
    } else {
      // Shift_JIS never uses 0x7F as a trail byte, so from 0x80 on one more is subtracted to keep
      // the cells continuous: 0x7E gives 0x5F and 0x80 gives 0x60.
      cell = trail - (trail >= 0x80 ? 0x20 : 0x1F);
    }
    euc += static_cast<char>(row | 0x80);
    euc += static_cast<char>(cell | 0x80);
  }
  return euc;
}

// The home directory of "~/" hrefs: HOME on Linux, USERPROFILE on Windows.
#ifdef _WIN32
constexpr const char kHome[] = "USERPROFILE";
void setHome(const std::string& value) { _putenv_s(kHome, value.c_str()); }
#else
constexpr const char kHome[] = "HOME";
// The last argument makes setenv replace a value that is already there; with 0, a HOME that is set
// would stay unchanged.
void setHome(const std::string& value) { setenv(kHome, value.c_str(), 1); }
#endif

struct TranscodeCase {
  const char* what;
  TDictionaryEncoding from;
  std::string bytes;
  std::string sjisAsUtf8;  // what is kept, shown in UTF-8
  // Lines count from 1, and 0 means that nothing of that kind was found.
  size_t leftOut, leftOutLine, invalid, invalidLine;
};

// leftOut counts characters that are valid in the source encoding but have no Shift_JIS form;
// invalid counts bytes that form no character. The broken UTF-8 sequence of two bytes therefore
// counts 2, and the slash after it is kept. A stray byte costs only itself: the あ behind 0xFF
// survives.
TEST(DictionaryEncoding, KeepsWhatConvertsAndCountsTheRest) {
  const TranscodeCase cases[] = {
      {"EUC-JP kana, kanji, NEC and half-width kana", TDictionaryEncoding::EucJp,
       "a /\xB4\xC1\xBB\xFA/\xAD\xA1/\x8E\xB1/\n", "a /漢字/①/ｱ/\n", 0, 0, 0, 0},
      {"a JIS X 0212 kanji with no Shift_JIS form", TDictionaryEncoding::EucJp,
       "x /y/\na /\x8F\xB0\xA1\xA4\xA2/\n", "x /y/\na /あ/\n", 1, 2, 0, 0},
      {"a byte that starts no EUC-JP character", TDictionaryEncoding::EucJp, "a /\xFF\xA4\xA2/\n",
       "a /あ/\n", 0, 0, 1, 1},
      {"UTF-8 with a byte-order mark and the wave dash of Linux tools", TDictionaryEncoding::Utf8,
       "\xEF\xBB\xBF"
       "a /〜/漢字/\n",
       "a /～/漢字/\n", 0, 0, 0, 0},
      {"UTF-8 beyond Shift_JIS, and a broken sequence", TDictionaryEncoding::Utf8,
       "a /😀b/\nc /\xE3\x81/\n", "a /b/\nc //\n", 1, 1, 2, 2},
  };
  for (const TranscodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTranscoded result = transcodeToShiftJis(c.bytes, c.from);
    EXPECT_EQ(cp932ToUtf8Escaped(result.text), c.sjisAsUtf8);
    EXPECT_EQ(result.leftOut, c.leftOut);
    EXPECT_EQ(result.firstLeftOutLine, static_cast<long>(c.leftOutLine));
    EXPECT_EQ(result.invalid, c.invalid);
    EXPECT_EQ(result.firstInvalidLine, static_cast<long>(c.invalidLine));
  }
}

TEST(DictionaryEncoding, TellsAFileThatIsNotShiftJis) {
  const std::string entries = ";; okuri-nasi entries.\nかんじ /漢字/幹事/\nひょう /表/\n";
  EXPECT_EQ(notShiftJisReason(sj(entries)), std::nullopt);
  EXPECT_EQ(notShiftJisReason(eucJp(entries)), "line 2 looks like EUC-JP");
  EXPECT_EQ(notShiftJisReason(entries), "line 2 looks like UTF-8");
  EXPECT_EQ(notShiftJisReason("a /\x80\x41/\n"),
            "line 1 holds bytes that are no Shift_JIS character");
}

// An annotation runs from the first semicolon of a candidate to the next slash or the end of the
// line, so "幹事;manager; boss" shrinks to 幹事. Semicolons in a comment line or in a reading such as
// a;b stay.
TEST(DictionaryEncoding, DropsAnnotationsOfCandidatesOnly) {
  std::string text =
      sj(";; a comment; kept\nかんじ /漢字;kanji/幹事;manager; boss/感じ/\n"
         "a;b /c;d\n表 /表;ひょう/\n");
  dropAnnotations(text);
  EXPECT_EQ(cp932ToUtf8Escaped(text),
            ";; a comment; kept\nかんじ /漢字/幹事/感じ/\na;b /c\n表 /表/\n");
}

class DictionaryFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(directory.empty());
    setProgramDirectory(directory);
    const char* home = std::getenv(kHome);
    // Copied into a string at once, because the pointer from getenv may no longer be valid after
    // the variable is changed below.
    oldHome = home ? home : "";
    ASSERT_TRUE(std::filesystem::create_directory(directory + "/home"));
    setHome(directory + "/home");
  }
  void TearDown() override {
    // The environment and the program directory belong to the whole process, so both are set back
    // for the tests that follow.
    setHome(oldHome);
    setProgramDirectory(std::string());
  }
  void write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps the bytes exactly as given, without line-end conversion on Windows, and
    // u8path takes the name as UTF-8 on either system.
    std::ofstream(std::filesystem::u8path(directory + "/" + name), std::ios::binary) << bytes;
  }
  Testing::ScratchDirectory scratch{"tsumiki-sources-"};
  // Members are initialised in the order they are declared, so scratch has to stand before this
  // line, which reads its path.
  std::string directory = scratch.path();
  std::string oldHome;
};

TEST_F(DictionaryFilesTest, EncodingAndAnnotationsApplyWhereverTheyStand) {
  write("euc.dic", eucJp("かんじ /漢字;kanji/幹事/\n"));
  // Both orders must give the same words: an href set first must not leave the file read with the
  // default encoding or with its annotations kept.
  for (bool hrefFirst : {true, false}) {
    TSkkDictionary dictionary;
    if (hrefFirst) dictionary.setAttribute("href", "euc.dic");
    dictionary.setAttribute("encoding", "EUC-JP");
    dictionary.setAttribute("annotations", "drop");
    if (!hrefFirst) dictionary.setAttribute("href", "euc.dic");
    TLoadNotes notes;
    dictionary.setHolder(boost::shared_ptr<THolder>());
    EXPECT_EQ(utf(dictionary.search(sj("かんじ"))), (std::vector<std::string>{"漢字", "幹事"}));
    EXPECT_TRUE(notes.notes().empty());
  }
  // Without the annotations attribute the text after the semicolon stays part of the candidate.
  // The encoding name is accepted in lower case too.
  TSkkDictionary kept;
  kept.setAttribute("encoding", "euc-jp");
  kept.setAttribute("href", "euc.dic");
  EXPECT_EQ(utf(kept.search(sj("かんじ"))), (std::vector<std::string>{"漢字;kanji", "幹事"}));
}

// Each unusable file leaves exactly one note with its full path and the reason. For sjis.dic read
// as UTF-8, the 10 bytes left out are the three kana and two kanji at two bytes each.
TEST_F(DictionaryFilesTest, AFileThatCannotBeUsedLeavesOneNote) {
  write("euc.dic", eucJp("かんじ /漢字/\n"));
  write("sjis.dic", sj("かんじ /漢字/\n"));
  const struct {
    const char* href;
    const char* encoding;  // nullptr: none given
    std::string note;
  } cases[] = {
      {"missing.dic", nullptr,
       directory + "/missing.dic: cannot be opened: No such file or directory"},
      {"home", nullptr, directory + "/home: cannot be opened: not a file"},
      // Debian's folder: a missing file there names the package that brings it.
      {"/usr/share/skk/SKK-JISYO.none", nullptr,
       "/usr/share/skk/SKK-JISYO.none: cannot be opened: No such file or directory (Debian's "
       "package skkdic provides it: apt-get install skkdic)"},
      {"euc.dic", nullptr, directory + "/euc.dic: is not Shift_JIS: line 1 looks like EUC-JP"},
      {"sjis.dic", "utf-8",
       directory + "/sjis.dic: is not UTF-8: line 1 holds bytes that are no UTF-8 character "
                   "(10 left out)"},
      {"sjis.dic", "latin-1", ""},  // an encoding not understood reads Shift_JIS
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.href);
    // Made anew for each case and before the dictionary, so the count below covers this file
    // alone.
    TLoadNotes notes;
    TSkkDictionary dictionary;
    dictionary.setAttribute("href", c.href);
    if (c.encoding) dictionary.setAttribute("encoding", c.encoding);
    dictionary.setHolder(boost::shared_ptr<THolder>());
    if (c.note.empty()) {
      EXPECT_TRUE(notes.notes().empty());
      EXPECT_EQ(utf(dictionary.search(sj("かんじ"))), std::vector<std::string>{"漢字"});
    } else {
      ASSERT_EQ(notes.notes().size(), 1u);
      EXPECT_EQ(notes.notes()[0].text, c.note);
      EXPECT_FALSE(notes.notes()[0].checkOnly);
    }
  }
}

TEST_F(DictionaryFilesTest, HrefNamesFilesInUtf8UnderTheProgramOrTheHomeDirectory) {
  // The href arrives in Shift_JIS, but the path comes out in UTF-8, and a relative one is placed
  // under the program directory.
  EXPECT_EQ(resolveHref(sj("辞書.txt")), directory + "/辞書.txt");
  EXPECT_EQ(resolveHref("~/learn.txt"), directory + "/home/learn.txt");
  // The tilde stands for the home directory only at the start of an href; further in, it is an
  // ordinary folder name.
  EXPECT_EQ(resolveHref("sub/~/x"), directory + "/sub/~/x");
  EXPECT_EQ(resolveHref("/usr/share/skk/SKK-JISYO.L"), "/usr/share/skk/SKK-JISYO.L");
  // Named as a person would write it: no "..", no ".".
  EXPECT_EQ(resolveHref("/usr/bin/../share/./skk/SKK-JISYO.L"), "/usr/share/skk/SKK-JISYO.L");
#ifdef _WIN32
  // Windows resolves ".." by the letters of the path.
  EXPECT_EQ(resolveHref("../x/y.dic"),
            std::filesystem::path(directory + "/../x/y.dic").lexically_normal().generic_string());
#else
  // Here ".." is resolved on disk, following symbolic links, so the expected parent is made
  // canonical first. Joining the letters alone could name another folder if the scratch directory
  // lies behind a link.
  EXPECT_EQ(resolveHref("../x/y.dic"),
            std::filesystem::weakly_canonical(directory + "/..").string() + "/x/y.dic");
#endif

  write("辞書.txt", sj("かんじ /漢字/\n"));
  TSkkDictionary dictionary;
  // The file was written under its UTF-8 name and is asked for in Shift_JIS, so it is found only
  // if the href is converted before opening.
  dictionary.setAttribute("href", sj("辞書.txt"));
  EXPECT_EQ(utf(dictionary.search(sj("かんじ"))), std::vector<std::string>{"漢字"});

  // The learning file is written under the name it was given.
  {
    TLearningDictionary learnt;
    learnt.setAttribute("href", sj("~/学習.txt"));
    learnt.addWord(sj("かんじ"), sj("漢字"), 1);
    learnt.save();
  }
  EXPECT_TRUE(
      std::filesystem::is_regular_file(std::filesystem::u8path(directory + "/home/学習.txt")));
}

}  // namespace
}  // namespace Tsumiki
