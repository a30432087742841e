// The windows as they are drawn under a window manager (openbox), in English and in Japanese:
// every control and every line of text lies inside its window, measured on the real widgets.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "app/frame_native.h"
#include "app/tsumiki_about_frame.h"
#include "app/tsumiki_app.h"
#include "app/tsumiki_frame.h"
#include "app/tsumiki_regist_word_frame.h"
#include "conversion/label_translation.h"
#include "tests/support/desktop_unavailable.h"
#include "tests/support/x11_testing.h"

namespace {

using namespace std::chrono_literals;

// Nothing else delivers window events while a test body runs, so every wait for the screen has to
// go through here. The condition is tested after each round of events and before the deadline, so
// it is checked at least once even with a zero timeout.
bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // With true, a nested call returns quietly instead of raising an assertion.
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
}

void settle() {
  // The condition never holds, so this handles events for the full 300 ms; the false result is
  // expected and dropped.
  pumpUntil([] { return false; }, 300ms);
}

// Direct children only, in the order of the parent's list, which the tests rely on when they index
// the result. Windows already marked for deletion can still be in that list and are passed over.
template <class Window>
std::vector<Window*> childrenOf(wxWindow* parent) {
  std::vector<Window*> found;
  for (wxWindow* child : parent->GetChildren())
    if (auto* window = dynamic_cast<Window*>(child); window && !window->IsBeingDeleted())
      found.push_back(window);
  return found;
}

// Every child control lies inside the client area, and the text of the static texts and
// buttons (each line, in the control's own font) fits the control that shows it.
void expectEverythingInside(wxWindow* window) {
  const wxSize client = window->GetClientSize();
  for (wxWindow* child : window->GetChildren()) {
    // The About and registration windows are children of the status window but have screen
    // positions, so they can't be compared with its client area.
    if (child->IsTopLevel()) continue;
    const wxRect place = child->GetRect();
    SCOPED_TRACE(std::string(child->GetLabel().utf8_str()) + " in " +
                 std::string(window->GetLabel().utf8_str()));
    EXPECT_GE(place.x, 0);
    EXPECT_GE(place.y, 0);
    // GetRight() is the last column inside the rectangle: a control at x = 10 that is 90 wide ends
    // at 99 and just fits a client width of 100.
    EXPECT_LE(place.GetRight(), client.x - 1) << "client width " << client.x;
    EXPECT_LE(place.GetBottom(), client.y - 1) << "client height " << client.y;
    if (!dynamic_cast<wxStaticText*>(child) && !dynamic_cast<wxButton*>(child)) continue;
    int height = 0;
    for (const wxString& line : wxStringTokenize(child->GetLabel(), "\n")) {
      const wxSize extent = child->GetTextExtent(line);
      EXPECT_LE(extent.x, place.width) << "cut: " << line.utf8_str();
      height += extent.y;
    }
    // The line heights add up: two lines of 17 pixels need a control at least 34 high.
    EXPECT_LE(height, place.height) << "lines cut at the bottom";
  }
}

// Nothing covers another control.
void expectNoOverlap(wxWindow* window) {
  // Each pair is compared once. Controls that only touch pass: one covering columns 0 to 49
  // doesn't intersect one starting at 50. Top-level children are not skipped here, so call it on
  // windows that hold controls only.
  const wxWindowList& children = window->GetChildren();
  for (auto a = children.begin(); a != children.end(); ++a)
    for (auto b = std::next(a); b != children.end(); ++b)
      EXPECT_FALSE((*a)->GetRect().Intersects((*b)->GetRect()))
          << (*a)->GetLabel().utf8_str() << " / " << (*b)->GetLabel().utf8_str();
}

class WindowLayoutTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // LC_ALL and LC_MESSAGES override LANG, and LANGUAGE takes precedence in choosing
    // translations. With all three gone, the test parameter alone decides the language.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANGUAGE");
    setenv("LANG", GetParam(), 1);
    // Loaded before the frame is built, so that text looked up during its construction already
    // finds the catalog.
    locale = loadMessageCatalog(wxString::FromUTF8(TSUMIKI_PROGRAM_DIRECTORY));
    frame = new TsumikiFrame(nullptr, wxID_ANY, wxString::FromUTF8("つみきふで"), wxDefaultPosition,
                             wxSize(645, 125),
                             wxCAPTION | wxSTAY_ON_TOP | wxCLOSE_BOX | wxSYSTEM_MENU, "frame");
    wxTheApp->SetTopWindow(frame);
    frame->keepOuterSize();
    keepFocusWhenShown(frame);
  }

  void TearDown() override {
    // Deleted directly, because Destroy() would put the deletion off until idle time, after the
    // locale is gone. Its child windows, such as an open About window, go with it.
    delete frame;
    Tsumiki::setLabelTranslator({});
    locale.reset();
  }

  // rfind with position 0 tests for a prefix: "ja_JP.UTF-8" matches, "C.UTF-8" doesn't.
  bool japanese() const { return std::string(GetParam()).rfind("ja", 0) == 0; }

  // Not part of SetUp(), because one test needs the status window while it has never been shown.
  void showFrame() {
    frame->Show();
    // The decorations are known once the window manager has framed the window.
    ASSERT_TRUE(pumpUntil([&] { return frame->GetSize().y - frame->GetClientSize().y > 10; }))
        << "the window manager did not frame the status window";
    settle();
  }

  std::unique_ptr<wxLocale> locale;
  TsumikiFrame* frame = nullptr;
};

TEST_P(WindowLayoutTest, TheStatusWindowHoldsItsLayoutInsideItsCaptionedOuterSize) {
  showFrame();
  EXPECT_NEAR(frame->GetSize().x, 645, 2);
  EXPECT_NEAR(frame->GetSize().y, 125, 2);
  EXPECT_EQ(std::string(frame->getHeadwordLabel()->GetLabel().utf8_str()),
            japanese() ? "見出し語" : "Headword")
      << "the catalog of the language is not in use";
  expectEverythingInside(frame);
}

// A reload that failed: the error, longer than the room beside the headword, in lines that
// keep the file's name, the line and column, and the cause inside the window.
TEST_P(WindowLayoutTest, AConfigurationErrorShowsItsPlaceAndCauseInsideTheWindow) {
  showFrame();
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  frame->showConfigurationMessage(wxString::FromUTF8(
      home + "/.config/tsumikifude/tsumikifude.xml:3:5: Unknown Type \"なにか\""));
  settle();
  const wxString shown = frame->getMessageLabel()->GetLabel();
  SCOPED_TRACE(std::string(shown.utf8_str()));
  const wxArrayString lines = wxSplit(shown, '\n');
  // Has to stop the test on failure, since lines[0] and lines[1] are read next.
  ASSERT_GE(lines.size(), 2u);
  // Only the end of the path is checked, so its front may be shortened to fit; the tooltip must
  // still carry the whole message.
  EXPECT_TRUE(lines[0].EndsWith("/tsumikifude.xml:3:5:"));
  EXPECT_EQ(std::string(lines[1].utf8_str()), "Unknown Type \"なにか\"");
  EXPECT_EQ(std::string(frame->getMessageLabel()->GetToolTipText().utf8_str()),
            home + "/.config/tsumikifude/tsumikifude.xml:3:5: Unknown Type \"なにか\"");
  expectEverythingInside(frame);
  const wxRect place = frame->getMessageLabel()->GetRect();
  for (wxWindow* child : frame->GetChildren()) {
    // Only the message is compared with its neighbours; the label itself is left out, as it would
    // intersect itself.
    if (child == frame->getMessageLabel() || child->IsTopLevel()) continue;
    EXPECT_FALSE(place.Intersects(child->GetRect())) << child->GetLabel().utf8_str();
  }
}

TEST_P(WindowLayoutTest, TheAboutWindowShowsItsNameAndCopyrightWhole) {
  showFrame();
  wxCommandEvent about(wxEVT_MENU, TsumikiFrame::AboutId);
  // The handler runs before ProcessEvent() returns, so the window can be looked up at once,
  // without opening the menu.
  frame->GetEventHandler()->ProcessEvent(about);
  std::vector<TsumikiAboutFrame*> windows = childrenOf<TsumikiAboutFrame>(frame);
  ASSERT_EQ(windows.size(), 1u);
  settle();
  const std::vector<wxStaticText*> texts = childrenOf<wxStaticText>(windows[0]);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->GetFont().GetPointSize(), 20);
  EXPECT_EQ(std::string(texts[0]->GetLabel().utf8_str()),
            japanese() ? "つみきふで" : "Tsumiki Fude");
  EXPECT_GE(windows[0]->GetSize().x, 250);
  EXPECT_GE(windows[0]->GetSize().y, 120);
  expectEverythingInside(windows[0]);
  expectNoOverlap(windows[0]);
}

TEST_P(WindowLayoutTest, TheRegistrationWindowHasEveryControlInside) {
  showFrame();
  frame->openRegistWordFrame();
  std::vector<TsumikiRegistWordFrame*> windows = childrenOf<TsumikiRegistWordFrame>(frame);
  ASSERT_EQ(windows.size(), 1u);
  settle();
  const std::vector<wxButton*> buttons = childrenOf<wxButton>(windows[0]);
  ASSERT_EQ(buttons.size(), 1u);
  // The spaces around the word are part of the label.
  EXPECT_EQ(std::string(buttons[0]->GetLabel().utf8_str()), japanese() ? "   登録   " : "   OK   ");
  EXPECT_GE(windows[0]->GetSize().x, 400);
  EXPECT_GE(windows[0]->GetSize().y, 180);
  expectEverythingInside(windows[0]);
  expectNoOverlap(windows[0]);
}

// Before the status window was ever on the screen its position means nothing.
TEST_P(WindowLayoutTest, ARegistrationWindowOpensMidScreenUntilTheStatusWindowWasShownThenBelowIt) {
  frame->openRegistWordFrame();
  std::vector<TsumikiRegistWordFrame*> windows = childrenOf<TsumikiRegistWordFrame>(frame);
  ASSERT_EQ(windows.size(), 1u);
  ASSERT_TRUE(pumpUntil([&] { return windows[0]->IsShownOnScreen(); }));
  settle();
  const wxRect screen = wxDisplay(0u).GetGeometry();
  const wxRect window = windows[0]->GetScreenRect();
  // Compares centres, not corners: a window 400 wide at x = 440 has its centre at 640, the middle
  // of a 1280 wide screen.
  EXPECT_NEAR(window.x + window.width / 2, screen.x + screen.width / 2, 30);
  EXPECT_NEAR(window.y + window.height / 2, screen.y + screen.height / 2, 30);

  // Once it has been shown, the next one opens just below it, wherever it is.
  frame->Move(150, 200);
  showFrame();
  frame->openRegistWordFrame();
  windows = childrenOf<TsumikiRegistWordFrame>(frame);
  // The first registration window is still open, so the new one is at index 1.
  ASSERT_EQ(windows.size(), 2u);
  settle();
  const wxRect outer = frame->GetScreenRect();
  EXPECT_NEAR(windows[1]->GetScreenRect().x, outer.x, 2);
  // y + height is the first row under the frame: at 150,200 with a height of 125, the window is
  // expected at 150,325.
  EXPECT_NEAR(windows[1]->GetScreenRect().y, outer.y + outer.height, 2);
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowLayoutTest, ::testing::Values("C.UTF-8", "ja_JP.UTF-8"));

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no desktop, so it returns before a server is started.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  std::unique_ptr<Tsumiki::Testing::XvfbServer> xvfb;
  // Declared after the server, so on return the manager is destroyed first, while its display
  // still exists. The catch block keeps the same order.
  std::unique_ptr<Tsumiki::Testing::WindowManager> manager;
  try {
    xvfb = std::make_unique<Tsumiki::Testing::XvfbServer>();
    manager = std::make_unique<Tsumiki::Testing::WindowManager>(xvfb->displayName());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "the test desktop did not come up: %s\n", error.what());
    manager.reset();
    xvfb.reset();
    return Tsumiki::Testing::kDesktopUnavailable;
  }
  // The toolkit reads these variables when it starts, so they must be set before wxEntryStart().
  // GDK_BACKEND keeps GTK on the X11 display even in a Wayland session.
  xvfb->exportDisplay();
  setenv("GDK_BACKEND", "x11", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "cannot start the window toolkit on %s\n", xvfb->displayName().c_str());
    return Tsumiki::Testing::kDesktopUnavailable;
  }
  int result = 0;
  {
    // The loop is never run; making it the active one gives Yield() in pumpUntil() a loop to work
    // with. The block ends before wxEntryCleanup(), so loop and activator are gone before the
    // toolkit shuts down.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    result = RUN_ALL_TESTS();
  }
  wxEntryCleanup();
  return result;
}
