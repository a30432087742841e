// Which fcitx5 stacks count as the test desktop's own XIM hang (and so as a desktop that
// stopped working) and which do not.
#include "tests/fcitx5/harness/xim_hang.h"

#include <gtest/gtest.h>

namespace Tsumiki::Fcitx5Testing {
namespace {

TEST(XimHang, OnlyAWaitOnTheServerInsideTheXimServerWithNoFrameOfOurs) {
  const struct {
    const char* stack;
    bool hang;
  } cases[] = {
      {"#0 0x7f in poll () from libc.so.6\n#1 0x7f in ?? () from libxcb.so.1\n"
       "#2 0x7f in xcb_wait_for_reply () from libxcb.so.1\n"
       "#3 0x7f in xcb_im_forward_event () from libxcb-imdkit.so.1\n",
       true},
      {"#0 poll ()\n#1 xcb_request_check () from libxcb.so.1\n"
       "#2 xcb_im_filter_event () from libxcb-imdkit.so.1\n",
       true},
      // fcitx5 idle in its event loop: not hung.
      {"#0 epoll_wait () from libc.so.6\n#1 fcitx::EventLoop::exec() from libFcitx5Utils.so.2\n",
       false},
      // Waiting on the server, but in our own code: the product's, never the desktop's.
      {"#0 poll ()\n#1 xcb_wait_for_reply () from libxcb.so.1\n"
       "#2 Tsumiki::LockKeeper::restore () from libtsumikifude.so\n"
       "#3 xcb_im_forward_event () from libxcb-imdkit.so.1\n",
       false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stack);
    EXPECT_EQ(waitsInXimServer(c.stack), c.hang);
  }
}

}  // namespace
}  // namespace Tsumiki::Fcitx5Testing
