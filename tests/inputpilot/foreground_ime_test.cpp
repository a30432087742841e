// The two foreground IME items, seen through the recording desktop.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "config/element_registry.h"
#include "conversion/foreground_ime.h"
#include "platform/recording_desktop.h"

namespace Tsumiki {
namespace {

boost::shared_ptr<TItem> make(const char* element) {
  for (std::size_t i = 0; i < elementEntryCount(); ++i)
    if (std::strcmp(elementEntries()[i].name, element) == 0)
      return boost::shared_ptr<TItem>(elementEntries()[i].create());
  return nullptr;
}

// What one item sends when run once.
std::vector<DesktopEffect> runOnce(TItem& item) {
  RecordingDesktop desktop;
  ScopedDesktop scoped(desktop);
  EXPECT_TRUE(item.execute());
  return desktop.effects();
}

DesktopEffect status(ImeRequest request) {
  DesktopEffect effect(DesktopEffect::Kind::ImeStatus);
  effect.ime = request;
  return effect;
}

DesktopEffect input(const std::string& text) {
  DesktopEffect effect(DesktopEffect::Kind::ImeInput);
  effect.text = text;
  return effect;
}

TEST(ForegroundIme, BothElementsAreRegistered) {
  auto status = make("setglobalimestatus");
  auto input = make("inputglobalime");
  ASSERT_TRUE(status && input);
  EXPECT_NE(dynamic_cast<TSetGlobalImeStatus*>(status.get()), nullptr);
  EXPECT_NE(dynamic_cast<TInputGlobalIme*>(input.get()), nullptr);
}

struct StatusCase {
  std::vector<std::pair<std::string, std::string>> attributes;
  std::optional<ImeRequest> expected;
  const char* why;
};

TEST(ForegroundIme, StatusAttributeChoosesTheRequest) {
  const StatusCase cases[] = {
      {{{"status", "on"}}, ImeRequest::On, "plain value"},
      {{{"status", "OFF"}}, ImeRequest::Off, "the value is lower-cased"},
      {{{"Status", "AlphaNumeric"}}, ImeRequest::AlphaNumeric, "so is the name"},
      {{{"STATUS", "Native"}}, ImeRequest::Native, "native in mixed case"},
      {{}, std::nullopt, "no status: nothing is requested"},
      {{{"status", "hiragana"}}, std::nullopt, "unknown value: nothing"},
      {{{"status", "on "}}, std::nullopt, "no trimming of blanks"},
      {{{"status", "native"}, {"status", "bogus"}},
       ImeRequest::Native,
       "an unknown value keeps the mode read before"},
      {{{"status", "on"}, {"status", "off"}}, ImeRequest::Off, "the last valid value wins"},
      {{{"mode", "on"}}, std::nullopt, "other attributes are ignored"},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.why);
    TSetGlobalImeStatus item;
    for (const auto& [name, value] : c.attributes) item.setAttribute(name, value);
    std::vector<DesktopEffect> expected;
    if (c.expected) expected.push_back(status(*c.expected));
    EXPECT_EQ(runOnce(item), expected);
  }
}

TEST(ForegroundIme, StatusIsSentEachTimeTheItemRuns) {
  TSetGlobalImeStatus item;
  item.setAttribute("status", "alphanumeric");
  RecordingDesktop desktop;
  ScopedDesktop scoped(desktop);
  EXPECT_TRUE(item.execute());
  EXPECT_TRUE(item.execute());
  EXPECT_EQ(desktop.effects(), std::vector<DesktopEffect>(2, status(ImeRequest::AlphaNumeric)));
}

TEST(ForegroundIme, InputTextGoesOutUnchangedInOneRequest) {
  const std::string kana = "\x82\xa9\x82\xc8";  // かな in Shift_JIS
  struct Case {
    const char* name;
    std::string value;
    std::vector<DesktopEffect> expected;
    const char* why;
  } cases[] = {
      {"input", kana, {input(kana)}, "Shift_JIS bytes are kept as they are"},
      {"INPUT", "KaNa", {input("KaNa")}, "the name is lower-cased, the value is not"},
      {"input", "", {input("")}, "an empty text is still one (empty) request"},
      {"text", "abc", {input("")}, "other attributes leave the input empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TInputGlobalIme item;
    item.setAttribute(c.name, c.value);
    EXPECT_EQ(runOnce(item), c.expected);
  }
}

}  // namespace
}  // namespace Tsumiki
