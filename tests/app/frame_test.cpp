// The status window and its auxiliary windows, built in this process on a private Xvfb: key
// messages arrive as real X ClientMessages at the frame's window; the desktop records keys.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "app/app_desktop.h"
#include "app/frame_native.h"
#include "app/hook_libraries.h"
#include "app/tsumiki_about_frame.h"
#include "app/tsumiki_app.h"
#include "app/tsumiki_frame.h"
#include "app/tsumiki_regist_word_frame.h"
#include "app/tsumiki_task_bar_icon.h"
#include "app/tsumiki_text.h"
#include "conversion/label_translation.h"
#include "platform/recording_desktop.h"
#include "tests/app/app_testing.h"
#include "tests/support/x11_testing.h"

namespace {

using namespace AppTesting;
using Tsumiki::Testing::XvfbServer;

// Null until main opens it; main gives up when that fails, so the tests use it unchecked.
Display* sender = nullptr;  // the test's own connection, as Keywarden has its own

// Runs the toolkit's events on the calling thread until the condition holds. The condition is
// tested after the events and before the clock, so even an expired deadline gets one test. A
// condition that stays false makes this a plain wait during which the windows go on working;
// several tests use it so.
bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();  // windows closed with force go here
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
}

// A text field's content is its value and not its label, hence the cast first. Both come back as
// UTF-8, so they compare directly with the literals of this source.
std::string text(wxWindow* window) {
  if (auto* field = dynamic_cast<wxTextCtrl*>(window))
    return std::string(field->GetValue().utf8_str());
  return std::string(window->GetLabel().utf8_str());
}

// Looks at direct children only, in the order they were made, so the window opened first is
// found[0]. A closed window stays in its parent's list until idle time deletes it; the
// IsBeingDeleted test leaves it out already.
template <class Window>
std::vector<Window*> childrenOf(wxWindow* parent) {
  std::vector<Window*> found;
  for (wxWindow* child : parent->GetChildren())
    if (auto* window = dynamic_cast<Window*>(child); window && !window->IsBeingDeleted())
      found.push_back(window);
  return found;
}

// Each test gets a frame, a desktop and a scratch directory of its own. The frame starts hidden
// and without a configuration: a test calls load and show itself, in the order it needs.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Tsumiki::setCurrentDesktop(&appDesktop);
    frame = new TsumikiFrame(
        nullptr, wxID_ANY, wxString::FromUTF8("つみきふで"), wxDefaultPosition, wxSize(645, 125),
        wxCAPTION | wxSIMPLE_BORDER | wxSTAY_ON_TOP | wxCLOSE_BOX | wxSYSTEM_MENU, "frame");
    wxTheApp->SetTopWindow(frame);
    installKeyMessageFilter(frame);
    // The X id that the messages of keyMessage are addressed to; it belongs to this one frame and
    // is read anew for each test.
    window = frameWindowId(frame);
  }

  void TearDown() override {
    // Deleted at once and not at idle time: the frame has to be gone before the desktop is taken
    // away, and the desktop pointer must be cleared before appDesktop ends with the fixture.
    delete frame;
    Tsumiki::setCurrentDesktop(nullptr);
  }

  // Wraps the given keyevent elements in a table named "normal" beside a learning dictionary in
  // the scratch directory, where a test can read back what was learnt. A failed ASSERT leaves this
  // helper only; the calling test goes on.
  void load(const std::string& tables) {
    const std::string configuration =
        "<configuration>\n"
        "  <appropriateword id=\"w\">\n"
        "    <learningdictionary href=\"" +
        scratch.file("learning.txt") +
        "\"/>\n"
        "  </appropriateword>\n"
        "  <table id=\"normal\">\n" +
        tables +
        "  </table>\n"
        "</configuration>\n";
    writeFile(scratch.file("configuration.xml"), configuration);
    ASSERT_EQ(frame->loadConfiguration(scratch.file("configuration.xml")), "");
  }

  // Posts the key message as Keywarden does and waits until the frame has handled it and drawn
  // what it changed (a hidden window draws nothing).
  void keyMessage(long wParam, long lParam) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = HookLibraries::keyMessage();
    event.xclient.format = 32;
    event.xclient.data.l[0] = wParam;
    event.xclient.data.l[1] = lParam;
    // Every message of a test carries a higher number than the one before it.
    event.xclient.data.l[2] = ++serial;
    // Both are read before the send: the count has to rise past this value, and the message itself
    // may show or hide the window.
    const long handled = frame->keyMessagesHandled();
    const bool shown = frame->IsShown();
    // A marker that any redraw replaces. Without it a key's release could not be told from its
    // press, as both write the same code: press(0x4B) gives "0x4b" twice.
    frame->getCodeLabel()->SetLabel("sent");
    // With no event mask the server hands the event to the client that created the window, here
    // the toolkit's own connection.
    XSendEvent(sender, window, False, NoEventMask, &event);
    // Xlib only buffers the request; unflushed, the wait below would run out with nothing sent.
    XFlush(sender);
    // Handling a message and drawing its result are separate steps, so the count alone is not
    // enough: the queued refresh must have run as well.
    ASSERT_TRUE(pumpUntil(
        [&] { return frame->keyMessagesHandled() > handled && !frame->isRefreshQueued(); }));
    // Only a window that was visible before and after must have been redrawn. This exempts a key
    // that hides the window and one that shows it.
    if (shown && frame->IsShown()) {
      EXPECT_NE(text(frame->getCodeLabel()), "sent");
    }
  }

  // Shows the frame and waits until it is on the screen.
  void show() {
    frame->Show();
    ASSERT_TRUE(pumpUntil([&] { return frame->IsShownOnScreen(); }));
  }

  // A full stroke, down and then up. Table entries with iskeyup="false" act on the first message
  // only, so one press runs them once.
  void press(int vk) {
    keyMessage(vk, 0);
    keyMessage(vk, 1);
  }

  // A missing label gives a text of its own, so a test that expects a blank label cannot pass
  // because the key has none.
  std::string keyLabel(int code) {
    for (TsumikiText* label : frame->getKeyLabels())
      if (label->getCode() == code) return text(label);
    return "(no label)";
  }

  ScratchDirectory scratch;
  // Keys and text are recorded; window requests go to the real windows.
  AppDesktop appDesktop{std::make_unique<Tsumiki::RecordingDesktop>(), carryOutFrameRequest};
  // Owned by the fixture from SetUp to TearDown; registration and About windows are its children
  // and go with it.
  TsumikiFrame* frame = nullptr;
  unsigned long window = 0;
  long serial = 0;
};

TEST_F(FrameTest, KeyLabelsStandAsTheKeyboardRowByRow) {
  std::vector<std::array<int, 4>> expected;  // code, x, y, width
  // Each character is a key code. A hex escape takes in every hex digit that follows, so a letter
  // from A to F must not be written directly after one.
  const char* rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL\xBB", "ZXCVBNM\xBC\xBE\xBF"};
  // Each row starts 5 further right and 15 lower than the last; columns are 61 apart, with 5 more
  // from the sixth on. P is row 1, column 9: x = 5 + 5 + 549 + 5 = 564, y = 3 + 15 = 18. The cast
  // to unsigned char keeps 0xBB at 187 where plain char is signed.
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 10; ++column)
      expected.push_back({static_cast<unsigned char>(rows[row][column]),
                          5 + 5 * row + 61 * column + (column >= 5 ? 5 : 0), 3 + 15 * row, 60});
  // The bottom row is off the grid: y = 3 + 4 * 15 = 63, and one unit lies between neighbours, so
  // the key after the 80 wide one stands at 321 + 80 + 1 = 402.
  expected.push_back({0x1D, 260, 63, 60});
  expected.push_back({0x20, 321, 63, 80});
  expected.push_back({0x1C, 402, 63, 60});
  expected.push_back({0x0D, 463, 63, 60});
  // A few places as the layout table writes them, in case the rule above and the program's
  // share a slip.
  EXPECT_EQ(expected[5], (std::array<int, 4>{0x36, 315, 3, 60}));
  // The index is ten times the row plus the column: 19 is row 1, column 9.
  EXPECT_EQ(expected[19], (std::array<int, 4>{0x50, 564, 18, 60}));
  EXPECT_EQ(expected[29], (std::array<int, 4>{0xBB, 569, 33, 60}));
  EXPECT_EQ(expected[39], (std::array<int, 4>{0xBF, 574, 48, 60}));

  const std::vector<TsumikiText*>& labels = frame->getKeyLabels();
  // Stops the test on a mismatch, since the loop indexes both lists by the same i. There are 4 *
  // 10 + 4 = 44 keys.
  ASSERT_EQ(labels.size(), expected.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(labels[i]->getCode(), expected[i][0]);
    EXPECT_EQ(labels[i]->GetPosition(), wxPoint(expected[i][1], expected[i][2]));
    EXPECT_EQ(labels[i]->GetSize(), wxSize(expected[i][3], 12));
  }
  EXPECT_EQ(text(frame->getCodeLabel()), "Code");
  EXPECT_EQ(text(frame->getHeadwordLabel()), "Headword");
}

TEST_F(FrameTest, KeyMessagesRunTheTablesAndRefreshTheDisplay) {
  load(
      "    <keyevent code=\"41\"><sendkey guideword=\"あ\"/></keyevent>\n"
      "    <keyevent code=\"4b\" iskeyup=\"false\"><inputime input=\"きょう\"/></keyevent>\n"
      "    <keyevent code=\"31\" iskeyup=\"false\"><setstatus>"
      "<valuestatus name=\"0\" value=\"false\"/><valuestatus name=\"1\" value=\"true\"/>"
      "<valuestatus name=\"2\" value=\"false\"/></setstatus></keyevent>\n");
  show();
  struct Case {
    long wParam, lParam;
    const char* code;
    const char* kind;
  };
  // Only the low byte is the key; any non-zero lParam is a release.
  for (const Case& c :
       {Case{0x1241, 0, "0x41", "Down"}, Case{0x41, 1, "0x41", "Up"}, Case{0x0D, 7, "0xd", "Up"}}) {
    SCOPED_TRACE(c.code);
    // In the first case 0x1241 keeps its low byte, so the label reads "0x41". The last case is a
    // key the table does not list: its code and edge are shown all the same.
    keyMessage(c.wParam, c.lParam);
    EXPECT_EQ(text(frame->getCodeLabel()), c.code);
    EXPECT_EQ(text(frame->getStatusLabel()), c.kind);
    EXPECT_EQ(text(frame->getKeyTableLabel()), "normal");
    EXPECT_EQ(keyLabel(0x41), "あ");  // key-down guide words whatever the edge
  }
  // The entry acts on the press only; the release that follows must leave the headword standing.
  press(0x4B);
  EXPECT_EQ(text(frame->getHeadwordLabel()), "きょう");
  EXPECT_EQ(text(frame->getGlobalValueLabel()), "");
  press(0x31);
  // One digit for each value in the order of the names: 0 is false, 1 is true, 2 is false, which
  // reads "010".
  EXPECT_EQ(text(frame->getGlobalValueLabel()), "010");
}

// A hidden window draws nothing; shown, it shows the last key event's display at once.
TEST_F(FrameTest, AHiddenWindowIsDrawnWhenShown) {
  load("    <keyevent code=\"4b\" iskeyup=\"false\"><inputime input=\"きょう\"/></keyevent>\n");
  // The message is handled although nothing is drawn, so the marker that keyMessage wrote is still
  // there to prove it.
  keyMessage(0x4B, 0);
  EXPECT_EQ(text(frame->getCodeLabel()), "sent");
  EXPECT_EQ(text(frame->getHeadwordLabel()), "Headword");
  show();
  // The drawing comes with later events, so the headword is waited for; the other labels are then
  // read without a further wait.
  EXPECT_TRUE(pumpUntil([&] { return text(frame->getHeadwordLabel()) == "きょう"; }));
  EXPECT_EQ(text(frame->getCodeLabel()), "0x4b");
  EXPECT_EQ(text(frame->getStatusLabel()), "Down");
}

// The start-up messages: how many findings the check has (the dictionary, and the empty start
// table that holds every key), and the dictionary's own line.
TEST_F(FrameTest, ADictionaryThatCannotBeReadIsNamedOnTheHeadwordUntilTheFirstKey) {
  const std::string missing = scratch.file("missing.dic");
  writeFile(scratch.file("configuration.xml"),
            "<configuration><appropriateword><skkdictionary href=\"" + missing +
                "\"/></appropriateword><table id=\"normal\"/></configuration>");
  ::testing::internal::CaptureStderr();
  // A dictionary that cannot be opened is a warning: the load itself succeeds. Only this call runs
  // while stderr is captured, because the comparison below takes the whole text and any other line
  // would break it.
  ASSERT_EQ(frame->loadConfiguration(scratch.file("configuration.xml")), "");
  const std::string path = scratch.file("configuration.xml");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "tsumikifude: " + path + ": 2 warnings; see them with: tsumiki-replay --check " + path +
                "\ntsumikifude: " + missing + ": cannot be opened: No such file or directory\n");
  EXPECT_EQ(text(frame->getHeadwordLabel()),
            missing + ": cannot be opened: No such file or directory");
  show();
  // The table has no entry for A, yet the key still replaces the message on the headword.
  keyMessage(0x41, 0);
  EXPECT_EQ(text(frame->getHeadwordLabel()), "");
}

TEST_F(FrameTest, AReloadThatFailsKeepsTheTreeAndOneThatLoadsReleasesHeldKeysAndSavesFirst) {
  // A holds B down until A comes up; K adds きょう to the headword.
  load(
      "    <keyevent code=\"41\" iskeyup=\"false\"><sendkey code=\"42\" iskeyup=\"false\"/>"
      "</keyevent>\n");
  frame->storeLearningPair(sjis("きょう"), sjis("今日"));
  show();
  keyMessage(0x41, 0);
  // Stops here if B is not down, as the check after the good reload would otherwise pass without
  // anything having been released.
  ASSERT_FALSE(Tsumiki::currentDesktop().isKeyReleased(0x42));

  writeFile(scratch.file("broken.xml"), "<configuration><table id=\"normal\">\n<x/>");
  const std::string error = frame->reloadConfiguration(scratch.file("broken.xml"));
  EXPECT_NE(error.find(scratch.file("broken.xml")), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  EXPECT_FALSE(Tsumiki::currentDesktop().isKeyReleased(0x42)) << "nothing changes on a failure";
  // The message has to be the path, a colon, a space and then the cause. For a path of 20 bytes
  // the cause must start at 22; a message without it gives npos and fails too.
  EXPECT_EQ(frame->reloadConfiguration(scratch.file("missing.xml")).find("cannot be read"),
            scratch.file("missing.xml").size() + 2);

  // Same learning file, other tables: the word stored above must reach the new tree.
  writeFile(scratch.file("configuration.xml"),
            "<configuration><appropriateword id=\"w\"><learningdictionary href=\"" +
                scratch.file("learning.txt") +
                "\"/></appropriateword><table id=\"normal\">"
                "<keyevent code=\"4b\" iskeyup=\"false\"><inputime idref=\"w\" input=\"きょう\"/>"
                "</keyevent><keyevent code=\"4a\"><sendimeword idref=\"w\" index=\"0\"/>"
                "</keyevent></table></configuration>\n");
  ASSERT_EQ(frame->reloadConfiguration(scratch.file("configuration.xml")), "");
  EXPECT_TRUE(Tsumiki::currentDesktop().isKeyReleased(0x42)) << "a key held for the old tree";
  EXPECT_NE(learningText(scratch.file("learning.txt")).find("きょう /今日"), std::string::npos)
      << learningText(scratch.file("learning.txt"));
  // The release of A reaches a tree that never saw its press and has no entry for it.
  keyMessage(0x41, 1);
  // K gives the reading to the word "w", and J's guide text is that word's first candidate. The
  // new tables do not contain 今日, so it can only come from the learning file.
  keyMessage(0x4B, 0);
  EXPECT_EQ(text(frame->getHeadwordLabel()), "きょう") << "the new tree takes the keys";
  EXPECT_EQ(keyLabel(0x4A), "今日") << "the new tree read the learning file after the save";
}

// The message is built by hand because keyMessage would overwrite the code label, whose first text
// is checked here, and would wait for a count that an ignored message need not raise.
TEST_F(FrameTest, AKeyMessageBeforeAConfigurationIsIgnored) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = HookLibraries::keyMessage();
  event.xclient.format = 32;
  event.xclient.data.l[0] = 0x41;
  XSendEvent(sender, window, False, NoEventMask, &event);
  // Returns once the server has processed the send, so the message is on its way to the frame
  // before the wait begins.
  XSync(sender, False);
  // Being ignored leaves no sign to wait for, so a fixed time has to do.
  pumpUntil([] { return false; }, 300ms);
  EXPECT_EQ(text(frame->getCodeLabel()), "Code");
  EXPECT_EQ(text(frame->getStatusLabel()), "Status");
}

TEST_F(FrameTest, RegistrationWindowsOpenBelowPrefilledAndEachStoresItsPair) {
  load("    <keyevent code=\"4b\" iskeyup=\"false\"><inputime input=\"きょう\"/></keyevent>\n");
  frame->Move(100, 200);
  frame->Show();
  ASSERT_TRUE(pumpUntil([&] { return frame->IsShownOnScreen(); }));

  frame->openRegistWordFrame();  // no composition: both fields empty
  press(0x4B);
  frame->openRegistWordFrame();
  // In the order of opening: the first was opened before K was pressed, the second after it.
  std::vector<TsumikiRegistWordFrame*> windows = childrenOf<TsumikiRegistWordFrame>(frame);
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(text(windows[0]->beforeField()), "");
  EXPECT_EQ(text(windows[0]->afterField()), "");
  EXPECT_EQ(text(windows[1]->beforeField()), "きょう");
  EXPECT_EQ(text(windows[1]->afterField()), "きょう");
  // Both open at the same place, directly under the frame: one at (100, 200) that is 125 high puts
  // them at (100, 325).
  for (TsumikiRegistWordFrame* registration : windows) {
    EXPECT_EQ(
        registration->GetPosition(),
        wxPoint(frame->GetPosition().x, frame->GetPosition().y + frame->GetSize().GetHeight()));
  }

  // The second window keeps its prefilled reading and changes only the word; the first has both
  // fields filled in. OK must store what the fields hold at that moment, each window its own.
  windows[1]->afterField()->SetValue(wxString::FromUTF8("今日"));
  windows[0]->beforeField()->SetValue(wxString::FromUTF8("かな"));
  windows[0]->afterField()->SetValue(wxString::FromUTF8("仮名"));
  for (TsumikiRegistWordFrame* registration : windows) {
    // Handed to the window's handler directly, with the button's id choosing the action, so
    // neither pointer nor focus matters.
    wxCommandEvent ok(wxEVT_BUTTON, TsumikiRegistWordFrame::kOkId);
    registration->GetEventHandler()->ProcessEvent(ok);
  }
  EXPECT_TRUE(pumpUntil([&] { return childrenOf<TsumikiRegistWordFrame>(frame).empty(); }))
      << "OK closes the window";
  frame->releaseHolder();  // the learning dictionary is saved as the tree goes
  const std::string learnt = learningText(scratch.file("learning.txt"));
  EXPECT_NE(learnt.find("きょう /今日\\1/"), std::string::npos) << learnt;
  EXPECT_NE(learnt.find("かな /仮名\\1/"), std::string::npos) << learnt;
}

TEST_F(FrameTest, WindowItemsShowHideAndOpenRegistrationWindows) {
  load(
      "    <keyevent code=\"53\" iskeyup=\"false\"><showframe/></keyevent>\n"
      "    <keyevent code=\"48\" iskeyup=\"false\"><hideframe/></keyevent>\n"
      "    <keyevent code=\"52\" iskeyup=\"false\"><showregistframe/></keyevent>\n");
  press(0x53);
  EXPECT_TRUE(frame->IsShown());
  press(0x53);  // showing a shown window changes nothing
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(keyLabel(0x53), "") << "window items have no guide word";
  // The press hides the window, so the release already arrives at a hidden one; keyMessage expects
  // no redraw from either.
  press(0x48);
  EXPECT_FALSE(frame->IsShown());
  // Each press opens another window, even from a hidden frame. The release opens none, so two
  // strokes give two windows and not four.
  press(0x52);
  press(0x52);
  EXPECT_EQ(childrenOf<TsumikiRegistWordFrame>(frame).size(), 2u);
}

TEST_F(FrameTest, LeftClickHidesTheWindow) {
  frame->Move(40, 300);
  frame->Show();
  ASSERT_TRUE(pumpUntil([&] { return frame->IsShownOnScreen(); }));
  pumpUntil([] { return false; }, 200ms);  // let the window reach the screen
  for (wxWindow* target :
       {static_cast<wxWindow*>(frame), static_cast<wxWindow*>(frame->getKeyLabels()[12])}) {
    // The click of the previous round hid the window, so each round shows it again and gives the
    // server time to map it: the click is a real one and lands on whatever is on the screen.
    frame->Show();
    pumpUntil([] { return false; }, 200ms);
    // coreClick is given a display and no window, so the point has to be in screen coordinates.
    const wxPoint at = target->ClientToScreen(wxPoint(target == frame ? 600 : 5, 5));
    coreClick(sender, at.x, at.y, Button1);
    EXPECT_TRUE(pumpUntil([&] { return !frame->IsShown(); })) << "a click on " << at.x;
  }
}

TEST_F(FrameTest, ALeftClickOnTheTrayIconShowsTheWindowAndNeverHidesIt) {
  TsumikiTaskBarIcon icon;
  // The first click finds the frame hidden, the second finds it shown; a handler that toggled
  // would fail on the second.
  for (int click = 0; click < 2; ++click) {
    wxTaskBarIconEvent event(wxEVT_TASKBAR_LEFT_DOWN, &icon);
    icon.ProcessEvent(event);
    EXPECT_TRUE(frame->IsShown()) << "click " << click;
  }
}

TEST_F(FrameTest, AboutOpensCentredOverTheFrameEachTime) {
  frame->Move(200, 150);
  // The second request comes while the first window is still open, so both have to be there at the
  // end.
  for (int i = 0; i < 2; ++i) {
    wxCommandEvent about(wxEVT_MENU, TsumikiFrame::AboutId);
    frame->GetEventHandler()->ProcessEvent(about);
  }
  std::vector<TsumikiAboutFrame*> windows = childrenOf<TsumikiAboutFrame>(frame);
  ASSERT_EQ(windows.size(), 2u);
  const wxRect outer = frame->GetRect();
  const wxRect about = windows[0]->GetRect();
  // Centres are compared and not corners, as the two windows differ in size; the tolerance of 2
  // takes up the halves lost to integer division.
  EXPECT_NEAR(about.x + about.width / 2, outer.x + outer.width / 2, 2);
  EXPECT_NEAR(about.y + about.height / 2, outer.y + outer.height / 2, 2);
  EXPECT_EQ(windows[0]->GetTitle(), "About");
}

// An installed program keeps its catalog in ../share/locale; one beside it still comes first.
// (Before the test below, which adds the build's own folder to the process's search.)
TEST(MessageCatalogTest, TheInstalledCatalogIsFoundAndTheOneBesideTheProgramFirst) {
  const char* previous = getenv("LANG");
  // Copied before setenv, which may invalidate what getenv returned. Afterwards the old pointer
  // only tells whether the variable was set at all.
  const std::string saved = previous ? previous : "";
  setenv("LANG", "ja_JP.UTF-8", 1);
  const std::string built = std::string(TSUMIKI_PROGRAM_DIRECTORY) + "/ja/LC_MESSAGES/Tsumiki.mo";
  // Each round has a prefix of its own, so the second round's catalog cannot reach the first. The
  // installed catalog is there in both; only "beside" decides which text wins.
  for (const bool beside : {false, true}) {
    ScratchDirectory prefix;
    std::filesystem::create_directories(prefix.file("bin/ja/LC_MESSAGES"));
    std::filesystem::create_directories(prefix.file("share/locale/ja/LC_MESSAGES"));
    std::filesystem::copy_file(built, prefix.file("share/locale/ja/LC_MESSAGES/Tsumiki.mo"));
    if (beside) {
      writeFile(prefix.file("beside.po"),
                "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                "msgid \"Code\"\nmsgstr \"beside\"\n");
      // Needs the gettext tool msgfmt on the path; a catalog is only read in compiled form.
      ASSERT_EQ(std::system(("msgfmt -o " + prefix.file("bin/ja/LC_MESSAGES/Tsumiki.mo") + " " +
                             prefix.file("beside.po"))
                                .c_str()),
                0);
    }
    // Held until the round ends: the catalog is in use only as long as the locale object lives.
    std::unique_ptr<wxLocale> locale = loadMessageCatalog(wxString::FromUTF8(prefix.file("bin")));
    EXPECT_EQ(std::string(wxGetTranslation("Code").utf8_str()), beside ? "beside" : "コード");
    // The translator is set apart from the locale object and would outlast it, into the next round
    // and later tests.
    Tsumiki::setLabelTranslator({});
  }
  // A variable that was not set is removed again and not left empty, which is a different state
  // for the programs and tests that follow.
  if (previous)
    setenv("LANG", saved.c_str(), 1);
  else
    unsetenv("LANG");
}

// The catalog the build compiles beside the program, found the way start-up looks for it.
TEST(MessageCatalogTest, JapaneseLabelsComeFromTheCatalogBesideTheProgram) {
  const char* previous = getenv("LANG");
  const std::string saved = previous ? previous : "";
  setenv("LANG", "ja_JP.UTF-8", 1);
  {
    std::unique_ptr<wxLocale> locale =
        loadMessageCatalog(wxString::FromUTF8(TSUMIKI_PROGRAM_DIRECTORY));
    ScratchDirectory scratch;
    writeFile(scratch.file("c.xml"),
              "<configuration><table id=\"normal\"><keyevent code=\"41\">"
              "<deleteimeheadword/></keyevent></table></configuration>");
    // Built without the fixture: no desktop is set and no key filter installed, so the display is
    // refreshed by a direct call in place of a key message.
    TsumikiFrame* frame = new TsumikiFrame(nullptr, wxID_ANY, "t", wxDefaultPosition,
                                           wxSize(645, 125), wxCAPTION, "frame");
    EXPECT_EQ(text(frame->getCodeLabel()), "コード");
    EXPECT_EQ(text(frame->getHeadwordLabel()), "見出し語");
    ASSERT_EQ(frame->loadConfiguration(scratch.file("c.xml")), "");
    frame->refreshDisplay(0x41, Tsumiki::Up);
    EXPECT_EQ(text(frame->getStatusLabel()), "離した");
    // Label 20 is row 2, column 0: the A key, 0x41, which the table above gives its item.
    EXPECT_EQ(text(frame->getKeyLabels()[20]), "消去") << "a guide text of the item model";
    // Goes while the locale and the scratch directory still exist; both end with this block,
    // before LANG is put back.
    delete frame;
    Tsumiki::setLabelTranslator({});
  }
  if (previous)
    setenv("LANG", saved.c_str(), 1);
  else
    unsetenv("LANG");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests, as a build does to discover them, must work without starting an X server.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  std::unique_ptr<XvfbServer> xvfb = std::make_unique<XvfbServer>();
  // Has to come before XOpenDisplay(nullptr) and the toolkit's start, which both take their
  // display from the environment.
  xvfb->exportDisplay();
  // Keeps GTK off a Wayland session the developer may be running in; the tests need X windows on
  // the private server.
  setenv("GDK_BACKEND", "x11", 1);
  // Keeps GTK from loading its accessibility bridge, which would look for a session bus.
  setenv("NO_AT_BRIDGE", "1", 1);
  sender = XOpenDisplay(nullptr);
  // The toolkit owns the object from here on, and wxEntryCleanup deletes it.
  wxApp::SetInstance(new wxApp);
  if (!sender || !wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "cannot start the window toolkit on %s\n", xvfb->displayName().c_str());
    return 1;
  }
  int result = 0;
  {
    // This loop is never run. It only has to be the active one, since the Yield and ProcessIdle
    // calls of pumpUntil work on the active loop; the block ends it before the toolkit is cleaned
    // up.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    result = RUN_ALL_TESTS();
  }
  wxEntryCleanup();
  // Closed while the server still runs: xvfb lives until main returns.
  XCloseDisplay(sender);
  return result;
}
