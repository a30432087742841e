/*
 * Sets up a desktop with fcitx5 and the addon for the tests, and reads back what typed keys did
 * there. startAddonSession prepares variables, settings and a home folder, then hands back a
 * running session; kanaConfiguration is one of the texts that can be placed in that home. Tests
 * press keys through the session and poll fieldText, which works from the lines the session has
 * collected, so nothing here waits for a key to take effect except waitForFieldText.
 */
#include "tests/fcitx5/addon_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Tsumiki::Testing {

using InputPilot::Testing::missingPackage;
using InputPilot::Testing::SessionSetup;
using InputPilot::Testing::toShiftJis;
using InputPilot::Testing::waitUntil;

// Each kana key carries two branches on status 1, one for true and one for false, so a press
// either passes through or adds its kana. `home` goes into the href attributes as it is and must
// hold no characters that XML reserves.
std::string kanaConfiguration(const std::string& home) {
  auto kana = [](const char* code, const char* kana) {
    return std::string("<keyevent code=\"") + code +
           "\" iskeyup=\"false\">"
           "<executeif><valuestatus name=\"1\" value=\"true\"/><sendkey iskeyup=\"false\"/>"
           "</executeif><executeif><valuestatus name=\"1\" value=\"false\"/>"
           "<inputime idref=\"main\" input=\"" +
           kana + "\"/></executeif></keyevent>\n";
  };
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
  // Status 1 mirrors whether Control is held: set on press, cleared on release. Both tables
  // include this text, so Control pressed in one table and released in the other does not stay
  // set.
  const std::string control =
      "<keyevent code=\"11\" iskeyup=\"false\"><setstatus><valuestatus name=\"1\" "
      "value=\"true\"/></setstatus><sendkey iskeyup=\"false\"/></keyevent>\n"
      "<keyevent code=\"11\" iskeyup=\"true\"><setstatus><valuestatus name=\"1\" "
      "value=\"false\"/></setstatus></keyevent>\n";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n"
         "<appropriateword id=\"main\">"
         "<learningdictionary href=\"" +
         home + "/learning.txt\" maxcount=\"100\"/><skkdictionary href=\"" + home +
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
         word("20", "0") + word("32", "1") + word("d", "asis") +
         "<keyevent code=\"51\" iskeyup=\"false\"><sendkey code=\"5a\"/></keyevent>\n"
         "<keyevent code=\"other\" iskeyup=\"false\"><sendkey iskeyup=\"false\"/></keyevent>\n"
         "</table>\n</configuration>\n";
}

std::unique_ptr<FrameworkSession> startAddonSession(
    const std::function<std::string(const std::string& home)>& configuration,
    const std::string& imModule) {
  // This comes before any variable is set, so a null result leaves the process environment as it
  // was. Callers must test for null before using the session.
  const std::string missing = missingPackage("fcitx5");
  if (!missing.empty()) {
    std::printf("skipped: %s\n", missing.c_str());
    return nullptr;
  }
  // The build tree stands before the system folders in both lists. The variables are set in this
  // process, replacing earlier values, and stay set after the function returns.
  setenv("FCITX_ADDON_DIRS", BUILD_DIR "/lib/fcitx5:/usr/lib/x86_64-linux-gnu/fcitx5", 1);
  setenv("XDG_DATA_DIRS", BUILD_DIR "/share:/usr/share", 1);
  SessionSetup setup;
  setup.fcitx5Addons = "xim,tsumikifude,notifications";
  setup.fcitx5Profile =
      "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=keyboard-us\n\n"
      "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
      "[Groups/0/Items/1]\nName=anthy\nLayout=\n\n[GroupOrder]\n0=Default\n";
  setup.prepare = [configuration](const std::string& home) {
    // A lone left Shift would switch input methods: the tables use Shift.
    std::filesystem::create_directories(home + "/.config/fcitx5");
    std::ofstream(home + "/.config/fcitx5/config")
        << "[Hotkey]\nEnumerateWithTriggerKeys=True\n\n[Hotkey/AltTriggerKeys]\n\n"
           "[Behavior]\nActiveByDefault=False\n";
    // The dictionary is written in Shift_JIS, while the configuration below goes out byte for byte
    // as the callback returned it.
    std::ofstream(home + "/dictionary.txt", std::ios::binary)
        << toShiftJis(";; okuri-nasi entries.\nかんじ /漢字/幹事/\n");
    const std::string text = configuration(home);
    // An empty text means no file at all, not an empty one.
    if (!text.empty()) std::ofstream(home + "/.tsumikifude", std::ios::binary) << text;
  };
  setup.gtkImModule = imModule;
  try {
    return std::make_unique<FrameworkSession>("fcitx5", setup);
  } catch (const std::exception& error) {
    std::printf("the test desktop did not come up: %s\n", error.what());
    std::fflush(stdout);
    // _Exit runs no destructors or exit handlers and flushes no streams, hence the fflush before
    // it.
    std::_Exit(75);
  }
}

std::string fieldText(const FrameworkSession& session) {
  const std::vector<std::string> lines = session.lines();
  // Searches from the end, so the newest report wins. The text starts after "text" and one
  // separator: "text ab" gives "ab", and a bare "text" is an empty field.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->rfind("text", 0) == 0) return it->size() > 5 ? it->substr(5) : "";
  return "";
}

bool waitForFieldText(const FrameworkSession& session, const std::string& text) {
  // The whole field must match, so callers pass everything typed so far, not just the newest part.
  return waitUntil([&] { return fieldText(session) == text; });
}

bool sawLine(const FrameworkSession& session, const std::string& line) {
  for (const std::string& seen : session.lines())
    if (seen == line) return true;
  return false;
}

std::string fileText(const std::string& path) {
  // If the file did not open, inserting its buffer only sets a fail bit on `text`, and str() is
  // still "".
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Each key is released before the next is pressed; to hold a modifier, call session.key around
// tap.
void tap(FrameworkSession& session, std::initializer_list<unsigned long> keysyms) {
  for (unsigned long keysym : keysyms) {
    session.key(keysym, true);
    session.key(keysym, false);
  }
}

}  // namespace Tsumiki::Testing
