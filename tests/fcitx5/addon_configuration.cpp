/*
 * Makes a throwaway dictionary on disk and the XML that points the engine at it. The XML carries
 * the folder's paths as plain text, so a DictionaryFolder has to outlive whatever runs on its
 * configuration. The learning file is only named here, not created; tests read it back through
 * fileText and search its bytes for sjis text.
 */
#include "tests/fcitx5/addon_configuration.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "text/cp932.h"

namespace Tsumiki::Testing {

DictionaryFolder::DictionaryFolder() {
  // mkdtemp overwrites the X's in place, so the name needs a writable array.
  char name[] = "/tmp/tsumiki-fcitx5-dict-XXXXXX";
  if (!mkdtemp(name)) throw std::runtime_error("cannot make a temporary folder");
  folder = name;
  // The temporary stream closes at the end of the statement, so the entry is on disk before the
  // constructor returns.
  std::ofstream(folder + "/dictionary.txt", std::ios::binary)
      << sjis(";; okuri-nasi entries.\nかんじ /漢字/幹事/\n");
}

DictionaryFolder::~DictionaryFolder() {
  // With an error_code a failed removal is reported, not thrown; an exception leaving a destructor
  // would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

std::string kanaConfiguration(const DictionaryFolder& folder) {
  // The two conditions test status 1 for opposite values, so a press either passes through
  // (Control held) or adds its kana, not both.
  auto kana = [](const char* code, const char* kana) {
    return std::string("<keyevent code=\"") + code +
           "\" iskeyup=\"false\">"
           "<executeif><valuestatus name=\"1\" value=\"true\"/><sendkey iskeyup=\"false\"/>"
           "</executeif><executeif><valuestatus name=\"1\" value=\"false\"/>"
           "<inputime idref=\"main\" input=\"" +
           kana + "\"/></executeif></keyevent>\n";
  };
  // The index counts candidates from 0: for かんじ, "0" gives 漢字 and "1" gives 幹事, while "asis" gives
  // the reading itself.
  auto word = [](const char* code, const char* index) {
    return std::string("<keyevent code=\"") + code +
           "\" iskeyup=\"false\">"
           // Without a headword first: typing the word empties it.
           "<executeif><valuestatus name=\"headwordexists\" value=\"false\"/>"
           "<sendkey iskeyup=\"false\"/></executeif>"
           "<executeif><valuestatus name=\"headwordexists\" value=\"true\"/>"
           "<sendimeword index=\"" +
           index + "\" idref=\"main\"/></executeif></keyevent>\n";
  };
  // Both tables include these rows, so status 1 follows Control even when the table changes while
  // it is held.
  const std::string control =
      "<keyevent code=\"11\" iskeyup=\"false\"><setstatus><valuestatus name=\"1\" "
      "value=\"true\"/></setstatus><sendkey iskeyup=\"false\"/></keyevent>\n"
      "<keyevent code=\"11\" iskeyup=\"true\"><setstatus><valuestatus name=\"1\" "
      "value=\"false\"/></setstatus></keyevent>\n";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n"
         "<appropriateword id=\"main\">"
         "<learningdictionary href=\"" +
         folder.learningFile() + "\" maxcount=\"100\"/><skkdictionary href=\"" + folder.path() +
         "/dictionary.txt\"/></appropriateword>\n"
         "<table id=\"normal\">\n"
         "<keyevent code=\"71\" iskeyup=\"false\"><changetable idref=\"kana\"/><showframe/>"
         "</keyevent>\n" +
         control +
         "<keyevent code=\"other\" iskeyup=\"false\"><sendkey iskeyup=\"false\"/></keyevent>\n"
         "</table>\n<table id=\"kana\">\n"
         "<keyevent code=\"71\" iskeyup=\"false\"><changetable idref=\"normal\"/><hideframe/>"
         "</keyevent>\n" +
         control + kana("4b", "か") + kana("4e", "ん") + kana("4a", "じ") + kana("41", "あ") +
         word("20", "0") + word("32", "1") + word("d", "asis") + word("31", "1") + word("33", "1") +
         word("34", "1") + word("35", "1") + word("36", "1") + word("37", "1") + word("38", "1") +
         word("39", "1") + word("30", "1") +
         "<keyevent code=\"51\" iskeyup=\"false\"><sendkey code=\"5a\"/></keyevent>\n"
         "<keyevent code=\"57\" iskeyup=\"false\"><sendkey code=\"31\" shift=\"forcedown\"/>"
         "</keyevent>\n"
         "<keyevent code=\"45\" iskeyup=\"false\"><sendkey code=\"31\" shift=\"forceup\"/>"
         "</keyevent>\n"
         // As in the sample: the reading is cleared by the same key that opens the window.
         "<keyevent code=\"bf\" iskeyup=\"false\"><showregistframe/>"
         "<deleteimeheadword idref=\"main\"/></keyevent>\n"
         "<keyevent code=\"other\" iskeyup=\"false\"><sendkey iskeyup=\"false\"/></keyevent>\n"
         "</table>\n</configuration>\n";
}

// A missing file inserts nothing, so the result is empty, the same as for an empty file.
std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string sjis(const std::string& utf8) {
  // Text with no CP932 form throws, so a search for it can't quietly run on an empty string.
  std::optional<std::string> converted = utf8ToCp932(utf8);
  if (!converted) throw std::invalid_argument("not CP932: " + utf8);
  return *converted;
}

}  // namespace Tsumiki::Testing
