// app_screenshots DIRECTORY: pictures of the program's windows under openbox, in English and
// in Japanese (the status window in kana mode, its menu, the registration and About windows),
// written as DIRECTORY/<window>-<en|ja>.png. Not a test: run it by hand to renew docs/.
#include "tests/app/program_fixture.h"
// clang-format off
#include <X11/Xutil.h>
// clang-format on

#include <algorithm>
#include <cstdlib>

namespace {

using namespace AppTesting;
using Tsumiki::Testing::waitUntil;

// Filled in by main() before any test runs; picture() puts it in front of each file name.
std::string directory;

// Edges in root-window pixels, with right and bottom one past the last pixel, so a width is right
// - x. add() grows the box to the union of both. A default Box sits at 0,0 and would pull a union
// to the screen's corner, so start from a measured one.
struct Box {
  int x = 0, y = 0, right = 0, bottom = 0;
  void add(const Box& other) {
    x = std::min(x, other.x), y = std::min(y, other.y);
    right = std::max(right, other.right), bottom = std::max(bottom, other.bottom);
  }
};

// The window on the screen with the window manager's frame around it.
Box outerBox(Display* display, Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  int x = 0, y = 0;
  Window child = None;
  // Under a window manager the attributes' x and y are relative to the frame window, so the client
  // area's corner is translated to root coordinates instead.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  long left = 0, right = 0, top = 0, bottom = 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The property holds four values in the order left, right, top, bottom. A window without it,
  // such as a popup menu, keeps zero extents and gets its bare size.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4,
                         False, AnyPropertyType, &type, &format, &count, &after,
                         &data) == Success &&
      data && count == 4) {
    // Xlib hands out 32-bit properties as an array of long, even where long has 64 bits.
    const long* extents = reinterpret_cast<long*>(data);
    left = extents[0], right = extents[1], top = extents[2], bottom = extents[3];
  }
  if (data) XFree(data);
  // A 645x100 client at 101,120 with extents 1, 1, 20, 5 gives 100,100 to 747,225.
  return {int(x - left), int(y - top), int(x + attributes.width + right),
          int(y + attributes.height + bottom)};
}

class Screenshots : public ProgramTest, public ::testing::WithParamInterface<const char*> {
 protected:
  bool withWindowManager() const override { return true; }

  // Lets the windows settle and draw.
  void settle() {
    XSync(display, False);
    // XSync only covers this connection's requests; the program and the window manager draw in
    // their own processes, hence the pause.
    std::this_thread::sleep_for(500ms);
  }

  void picture(const std::string& name, Box box) {
    // A margin of 4 pixels, cut off at the screen's left and top edge: x = 2 and right = 100
    // become 0 and 104, a crop 104 wide.
    box.x = std::max(0, box.x - 4), box.y = std::max(0, box.y - 4);
    box.right += 4, box.bottom += 4;
    const std::string file = directory + "/" + name + "-" + GetParam() + ".png";
    const std::string command = "import -display " + xvfb->displayName() + " -window root -crop " +
                                std::to_string(box.right - box.x) + "x" +
                                std::to_string(box.bottom - box.y) + "+" + std::to_string(box.x) +
                                "+" + std::to_string(box.y) + " " + file;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::printf("%s\n", file.c_str());
  }
};

TEST_P(Screenshots, OfEveryWindow) {
  const bool japanese = std::string(GetParam()) == "ja";
  run = std::make_unique<ProgramRun>(
      programPath(), home.path(), xvfb->displayName(),
      std::vector<std::string>{japanese ? "LC_ALL=ja_JP.UTF-8" : "LC_ALL=C.UTF-8"});
  Window frame = None;
  ASSERT_TRUE(waitUntil(
      [&] { return (frame = findWindow(display, run->pid(), kFrameTitle)) != None; }, 20s));
  ASSERT_TRUE(enterKanaMode(frame)) << run->errorOutput();
  typeKeys({0x54, 0x59, 0x44, 0xC0});  // かんじ
  settle();
  picture("status-window", outerBox(display, frame));

  const Box status = outerBox(display, frame);
  // Taken before the first click; both waits for a menu compare with this count.
  const std::vector<Window> before = popupWindows(display);
  coreClick(display, status.x + 30, status.bottom - 12, Button3);
  ASSERT_TRUE(waitUntil([&] { return popupWindows(display).size() > before.size(); }));
  Box withMenu = status;
  settle();
  for (Window popup : popupWindows(display)) {
    const Box menu = outerBox(display, popup);
    // Popups of 20 pixels or less in either direction are left out, so they can't stretch the
    // crop.
    if (menu.right - menu.x > 20 && menu.bottom - menu.y > 20) withMenu.add(menu);
  }
  picture("menu", withMenu);
  // The letter picks the item from the open menu, so the picture of the menu has to be taken
  // first.
  coreKey(display, XK_r);  // &Regist Word
  const Window registration = waitForWindow("Regist Word");
  ASSERT_NE(registration, None);
  ASSERT_TRUE(waitUntil([&] { return isViewable(display, registration); }));
  settle();
  // Starts from the status box again, not from withMenu, whose area includes the closed menu.
  Box both = status;
  both.add(outerBox(display, registration));
  picture("registration-window", both);

  coreClick(display, status.x + 30, status.bottom - 12, Button3);
  ASSERT_TRUE(waitUntil([&] { return popupWindows(display).size() > before.size(); }));
  coreKey(display, XK_a);  // &About
  const Window about = waitForWindow("About");
  ASSERT_NE(about, None);
  ASSERT_TRUE(waitUntil([&] { return isViewable(display, about); }));
  settle();
  picture("about-window", outerBox(display, about));
}

INSTANTIATE_TEST_SUITE_P(Languages, Screenshots, ::testing::Values("en", "ja"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: app_screenshots DIRECTORY\n");
    return 2;
  }
  // The last argument is the directory; it is dropped from argc so that only the arguments before
  // it are passed on.
  directory = argv[argc - 1];
  --argc;
  return AppTesting::runInOwnRuntimeDirectory(argc, argv);
}
