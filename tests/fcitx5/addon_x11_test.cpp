// The addon inside a real fcitx5 on Xvfb, typed at through XTest into a GTK3 field.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "tests/fcitx5/addon_session.h"

namespace Tsumiki::Testing {
namespace {

using InputPilot::Testing::toShiftJis;
using InputPilot::Testing::waitUntil;
using namespace std::chrono_literals;

void chord(FrameworkSession& session, unsigned long modifier, unsigned long key) {
  session.key(modifier, true);
  tap(session, {key});
  session.key(modifier, false);
}

// Everything a person does in one sitting, in order: each step starts from the field the
// one before left.
void typeThroughTheAddon(const std::string& imModule) {
  auto session = startAddonSession(kanaConfiguration, imModule);
  if (!session) GTEST_SKIP();
  const std::string home = session->directory() + "/home";

  // Letters pass through; a shortcut reaches the field (Control+A selects all, c replaces it).
  tap(*session, {XK_a, XK_b});
  ASSERT_TRUE(waitForFieldText(*session, "ab")) << fieldText(*session);
  chord(*session, XK_Control_L, XK_a);
  tap(*session, {XK_c});
  ASSERT_TRUE(waitForFieldText(*session, "c")) << fieldText(*session);

  // A reading is shown as it is typed and converted to its first candidate.
  tap(*session, {XK_F2, XK_k, XK_n, XK_j});
  if (imModule == "fcitx") {
    ASSERT_TRUE(session->waitForPreedit("かんじ")) << session->preedit();
  }
  tap(*session, {XK_space});
  ASSERT_TRUE(waitForFieldText(*session, "c漢字")) << fieldText(*session);
  if (imModule == "fcitx") {
    EXPECT_TRUE(session->waitForPreedit("")) << session->preedit();
  }

  // The second candidate by its key, the reading as typed, a key the table sends instead.
  tap(*session, {XK_k, XK_n, XK_j, XK_2});
  ASSERT_TRUE(waitForFieldText(*session, "c漢字幹事")) << fieldText(*session);
  tap(*session, {XK_k, XK_n, XK_j, XK_Return});
  ASSERT_TRUE(waitForFieldText(*session, "c漢字幹事かんじ")) << fieldText(*session);
  tap(*session, {XK_q});
  ASSERT_TRUE(waitForFieldText(*session, "c漢字幹事かんじz")) << fieldText(*session);

  // With Control held in kana mode the letter is the shortcut's, not a kana.
  chord(*session, XK_Control_L, XK_a);
  tap(*session, {XK_F2, XK_x});
  ASSERT_TRUE(waitForFieldText(*session, "x")) << fieldText(*session);

  // fcitx5 ends on SIGTERM and the addon saves what it learnt.
  const int fcitx5 = session->frameworkProcess();
  ASSERT_EQ(kill(fcitx5, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(fcitx5, &status, 0), fcitx5);
  const std::string learnt = fileText(home + "/learning.txt");
  EXPECT_NE(learnt.find(toShiftJis("幹事")), std::string::npos) << learnt;
  EXPECT_NE(learnt.find(toShiftJis("かんじ")), std::string::npos) << learnt;
}

TEST(Fcitx5Addon, TypesIntoGtkThroughTheFcitxModule) { typeThroughTheAddon("fcitx"); }

TEST(Fcitx5Addon, TypesIntoGtkThroughXim) { typeThroughTheAddon("xim"); }

TEST(Fcitx5Addon, ConfigurationThatDoesNotLoadLeavesKeysToFcitx5) {
  auto session = startAddonSession(
      [](const std::string&) { return "<configuration><nosuchitem/></configuration>"; });
  if (!session) GTEST_SKIP();
  tap(*session, {XK_F2, XK_a, XK_b});
  ASSERT_TRUE(waitForFieldText(*session, "ab")) << fieldText(*session);
  const std::string log = fileText(session->directory() + "/fcitx5.log");
  EXPECT_NE(log.find("tsumikifude: " + session->directory() +
                     "/home/.tsumikifude: Unknown Type "
                     "\"nosuchitem\""),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace Tsumiki::Testing
