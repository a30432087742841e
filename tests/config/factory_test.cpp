#include "tests/items/engine_fixture.h"

#include <cstring>
#include <set>

#include "config/element_registry.h"
#include "config/holder_factory.h"

namespace Tsumiki::testing {
namespace {

using FactoryTest = EngineTest;

TEST_F(FactoryTest, ElementNamesFoldCaseAttributeNamesOnlyWhereTheElementSaysSo) {
  // keyevent folds "CODE"; table compares "Id" exactly and keeps an empty id.
  load(R"(<TABLE id="normal"><KeyEvent CODE="41"><SendKey code="31"/></KeyEvent></TABLE>
          <Table Id="lost"><keyevent><sendkey code="32"/></keyevent></Table>)");
  EXPECT_EQ(key(0x41, Down), "31d 31u");
  EXPECT_EQ(key(0x42, Down), "");
  holder->changeTable("");
  EXPECT_EQ(key(0x42, Down), "32d 32u");
}

TEST_F(FactoryTest, DocumentElementDecidesTheResult) {
  THolderFactory factory;
  EXPECT_TRUE(factory.createFromMemory("<CONFIGURATION/>", "a.xml"));
  THolderFactory other;
  EXPECT_FALSE(other.createFromMemory(R"(<table id="normal"><keyevent/></table>)", "b.xml"));
}

TEST_F(FactoryTest, TextCommentsAndInstructionsChangeNothing) {
  load(R"(<!-- c --><?pi data?>かな<table id="normal">テキスト<keyevent code="41">
          <!-- <sendkey code="32"/> --><sendkey code="31"/></keyevent></table>)");
  EXPECT_EQ(key(0x41, Down), "31d 31u");
}

TEST_F(FactoryTest, ReferenceToATableFurtherDownWorks) {
  load(R"(<table id="normal"><keyevent code="41"><changetable idref="later"/></keyevent></table>
          <table id="later"/>)");
  holder->handleKey(0x41, Down);
  EXPECT_EQ(holder->getCurrentTableId(), "later");
}

TEST_F(FactoryTest, ValueOf1023ShiftJisBytesArrivesWhole) {
  // 511 kana of two bytes and one ASCII letter.
  std::string word = "a";
  for (int i = 0; i < 511; ++i) word += "あ";
  load(R"(<table id="normal"><keyevent code="41"><sendkey guideword=")" + word +
       R"("/></keyevent></table>)");
  EXPECT_EQ(guide(0x41).size(), 1023u);
}

TEST_F(FactoryTest, JisFormsTypedOnLinuxLoadAsTheirShiftJisCharacters) {
  // Wave dash and minus sign as Linux input methods write them: Windows' Shift_JIS has only
  // the full-width forms, at 0x8160 and 0x817C.
  load(R"(<table id="normal"><keyevent code="41"><sendkey guideword="〜−"/></keyevent></table>)");
  EXPECT_EQ(guide(0x41), "\x81\x60\x81\x7c");
}

TEST_F(FactoryTest, EntityBombFailsWithOneLine) {
  // Ten levels of ten references: 10^9 copies of "lol" if expanded.
  std::string bomb = "<!DOCTYPE configuration [<!ENTITY l0 \"lol\">";
  for (int level = 1; level <= 9; ++level) {
    bomb += "<!ENTITY l" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i) bomb += "&l" + std::to_string(level - 1) + ";";
    bomb += "\">";
  }
  bomb +=
      "]>\n<configuration><table id=\"normal\"><keyevent><sendkey guideword=\"&l9;\"/>"
      "</keyevent></table></configuration>";
  TConfigurationLoad result = loadConfigurationText(bomb, "bomb.xml");
  EXPECT_FALSE(result.holder);
  EXPECT_EQ(result.error.rfind("bomb.xml:2:", 0), 0u) << result.error;
  EXPECT_EQ(result.error.find('\n'), std::string::npos);
}

TEST_F(FactoryTest, ErrorQuotingALineBreakStaysOneLine) {
  TConfigurationLoad result =
      loadConfigurationText("<?xml version=\"1.0\" encoding=\"a\nb\"?><configuration/>", "e.xml");
  EXPECT_FALSE(result.holder);
  EXPECT_EQ(result.error.rfind("e.xml:", 0), 0u) << result.error;
  EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
}

TEST_F(FactoryTest, FactoryCanBeUsedForASecondLoad) {
  THolderFactory factory;
  auto first = factory.createFromMemory(R"(<configuration><table id="a"/></configuration>)", "1");
  auto second =
      factory.createFromMemory(R"(<configuration><table id="normal"/></configuration>)", "2");
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  EXPECT_EQ(second->getCurrentTableId(), "normal");
}

struct FailureCase {
  const char* document;
  const char* error;
};

const FailureCase kFailures[] = {
    {"<configuration><table>\n<keyevent>\n</table></configuration>",
     "t.xml:3:3: expected end of tag 'keyevent'"},
    {"<configuration>",
     "t.xml:1:16: input ended before all started tags were ended; "
     "last tag started is 'configuration'"},
    {"", "t.xml:1:1: invalid document structure"},
    // Unknown anywhere, even below an element that would drop the child.
    {"<configuration><table><keyevent><sendkey>\n  <Bogus/></sendkey></keyevent></table>"
     "</configuration>",
     "t.xml:2:11: Unknown Type \"bogus\""},
    {"<table/>", "t.xml: no configuration element"},
    {"<configuration><sendkey guideword=\"\xf0\x9f\x98\x80\"/></configuration>",
     "t.xml:1:41: attribute \"guideword\" of element \"sendkey\" has a character with no "
     "Shift_JIS form"},
};

TEST(ConfigurationLoader, EveryFailureBecomesOneLineNamingTheFile) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.document);
    TConfigurationLoad load = loadConfigurationText(c.document, "t.xml");
    EXPECT_FALSE(load.holder);
    EXPECT_EQ(load.error, c.error);
  }
}

TEST(ConfigurationLoader, ValueLongerThan1023BytesFailsNamingElementAndAttribute) {
  std::string word;
  for (int i = 0; i < 512; ++i) word += "あ";  // 1024 bytes in Shift_JIS
  TConfigurationLoad load = loadConfigurationText(
      "<configuration>\n<table id=\"normal\"><keyevent><sendkey guideword=\"" + word +
          "\"/></keyevent></table></configuration>",
      "t.xml");
  EXPECT_FALSE(load.holder);
  EXPECT_EQ(load.error,
            "t.xml:2:565: attribute \"guideword\" of element \"sendkey\" is longer "
            "than 1023 bytes in Shift_JIS");
}

// Building, running and releasing the tree recurse once per level: a deep enough document
// would overflow the stack, so the reader refuses it.
TEST(ConfigurationLoader, ElementsNestedTooDeepFailInsteadOfOverflowingTheStack) {
  auto nested = [](int levels) {
    std::string document = "<configuration><table id=\"normal\">";
    for (int i = 0; i < levels; ++i) document += "<keyevent>";
    for (int i = 0; i < levels; ++i) document += "</keyevent>";
    return document + "</table></configuration>";
  };
  const int deepest = static_cast<int>(THolderFactory::kMaxNesting) - 2;
  EXPECT_TRUE(loadConfigurationText(nested(deepest), "t.xml").holder);
  TConfigurationLoad load = loadConfigurationText(nested(200000), "t.xml");
  EXPECT_FALSE(load.holder);
  EXPECT_EQ(load.error, "t.xml:1:" + std::to_string(35 + 10 * (deepest + 1)) +
                            ": element \"keyevent\" is nested more than " +
                            std::to_string(THolderFactory::kMaxNesting) + " elements deep");
}

TEST(ConfigurationLoader, MissingFileIsReported) {
  TConfigurationLoad load = loadConfigurationFile("/nonexistent/tsumiki.xml");
  EXPECT_FALSE(load.holder);
  EXPECT_EQ(load.error,
            "/nonexistent/tsumiki.xml: unable to open primary document entity "
            "'/nonexistent/tsumiki.xml'");
}

// Names in the order the reader registers them; the registry may hold only some of them.
const char* const kRegistrationOrder[] = {"appropriateword",
                                          "skkdictionary",
                                          "learningdictionary",
                                          "sendkey",
                                          "usetable",
                                          "changetable",
                                          "setglobalimestatus",
                                          "inputglobalime",
                                          "inputime",
                                          "deleteimeheadword",
                                          "deleteimefirsttoken",
                                          "deleteimelasttoken",
                                          "changeimelasttokentodakuon",
                                          "changeimelasttokentohandakuon",
                                          "sendimeword",
                                          "storelearndicwithnext",
                                          "storelearningdictionarywithnext",
                                          "valuestatus",
                                          "setstatus",
                                          "executeif",
                                          "keyevent",
                                          "table",
                                          "showframe",
                                          "hideframe",
                                          "showregistframe",
                                          "configuration"};

TEST(ElementRegistry, KnownNamesOnlyOnceAndInRegistrationOrder) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < elementEntryCount(); ++i) {
    const char* name = elementEntries()[i].name;
    SCOPED_TRACE(name);
    while (next < std::size(kRegistrationOrder) && std::strcmp(kRegistrationOrder[next], name)) {
      ++next;
    }
    ASSERT_LT(next, std::size(kRegistrationOrder)) << "unknown, repeated or out of order";
    ++next;
    std::unique_ptr<TItem> item(elementEntries()[i].create());
    EXPECT_TRUE(item);
  }
}

}  // namespace
}  // namespace Tsumiki::testing
