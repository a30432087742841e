// Who gets each key: the program while it answers, the applications otherwise, and a key's
// repeats and release always where its press went (else a window sees a press without its
// release, and the key sticks there).
#include "keywarden/win32/key_routing.h"

#include <gtest/gtest.h>

namespace Keywarden {
namespace {

using Route = KeyRouting::Route;

struct Step {
  int vk;
  bool up;
  bool answers;
  Route expected;
};

struct Case {
  const char* name;
  std::vector<int> downAtStart;
  std::vector<Step> steps;
  std::vector<int> programDownAfter;
};

constexpr bool Down = false, Up = true, Answers = true, Stuck = false;

const Case cases[] = {
    {"press and release while answering",
     {},
     {{0x41, Down, Answers, Route::Report}, {0x41, Up, Answers, Route::Report}},
     {}},
    {"repeats and release follow a reported press although the program stops answering",
     {},
     {{0x41, Down, Answers, Route::Report},
      {0x41, Down, Stuck, Route::Report},
      {0x41, Up, Stuck, Route::Report}},
     {}},
    {"a press while stuck is the applications' even when the program answers again",
     {},
     {{0x41, Down, Stuck, Route::Pass},
      {0x41, Down, Answers, Route::Pass},
      {0x41, Up, Answers, Route::Pass},
      {0x41, Down, Answers, Route::Report}},
     {0x41}},
    {"a key down at start is released to the applications",
     {0x10},
     {{0x10, Up, Answers, Route::Pass}, {0x10, Down, Answers, Route::Report}},
     {0x10}},
    {"a release nobody saw pressed passes", {}, {{0x42, Up, Answers, Route::Pass}}, {}},
    {"keys are told apart",
     {},
     {{0xA0, Down, Answers, Route::Report},
      {0xA1, Down, Stuck, Route::Pass},
      {0x43, Down, Answers, Route::Report}},
     {0x43, 0xA0}},
    {"codes outside 1..254 pass",
     {},
     {{0, Down, Answers, Route::Pass}, {255, Down, Answers, Route::Pass}},
     {}},
};

TEST(KeyRouting, Cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyRouting routing;
    for (int vk : c.downAtStart) routing.downAtStart(vk);
    for (const Step& step : c.steps) {
      EXPECT_EQ(routing.route(step.vk, step.up, step.answers), step.expected)
          << "vk " << step.vk << (step.up ? " up" : " down");
    }
    EXPECT_EQ(routing.programKeysDown(), c.programDownAfter);
  }
}

TEST(KeyRouting, PressNotPostedIsTheApplications) {
  KeyRouting routing;
  ASSERT_EQ(routing.route(0x41, Down, Answers), Route::Report);
  routing.reportFailed(0x41, Down);
  EXPECT_EQ(routing.route(0x41, Up, Answers), Route::Pass);
  EXPECT_TRUE(routing.programKeysDown().empty());
}

TEST(KeyRouting, BothSidesOfAModifierReportOneCode) {
  EXPECT_EQ(reportedVk(0xA0), 0x10);
  EXPECT_EQ(reportedVk(0xA1), 0x10);
  EXPECT_EQ(reportedVk(0xA2), 0x11);
  EXPECT_EQ(reportedVk(0xA3), 0x11);
  EXPECT_EQ(reportedVk(0xA4), 0x12);
  EXPECT_EQ(reportedVk(0xA5), 0x12);
  EXPECT_EQ(reportedVk(0x41), 0x41);
}

}  // namespace
}  // namespace Keywarden
