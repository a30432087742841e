// fcitx5-latency-bench [ROUNDS]: key → field change for a pass-through letter through plain
// fcitx5 (keyboard-us, no addon of ours) on every path of the test desktops, X11 and Wayland.
// Prints figures only.
#include <cstdio>
#include <cstdlib>

#include "bench/fcitx5/key_latency.h"

using namespace Tsumiki;
using namespace Tsumiki::Fcitx5Testing;

namespace {

struct Path {
  DesktopKind desktop;
  const char* field;
  const char* label;
};

const Path kPaths[] = {
    {DesktopKind::X11, "gtk3", "x11 gtk3 (fcitx module, D-Bus)"},
    {DesktopKind::X11, "gtk3-xim", "x11 gtk3 (XIM)"},
    {DesktopKind::X11, "qt5", "x11 qt5 (fcitx module, D-Bus)"},
    {DesktopKind::Wayland, "gtk3-text-input", "wayland gtk3 (text-input-v3)"},
    {DesktopKind::Wayland, "qt5", "wayland qt5 (fcitx module, D-Bus)"},
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: fcitx5-latency-bench [ROUNDS]\n");
    return 2;
  }
  std::printf("key down -> field text change, pass-through letter, %d rounds each\n", rounds);
  for (DesktopKind kind : {DesktopKind::X11, DesktopKind::Wayland}) {
    DesktopOptions options;
    options.kind = kind;
    Fcitx5Desktop desktop(options);
    for (const Path& path : kPaths) {
      if (path.desktop != kind) continue;
      auto field = desktop.openField(path.field);
      Fcitx5Bench::print(std::string("plain fcitx5, ") + path.label,
                         Fcitx5Bench::measure(desktop, *field, rounds, Fcitx5Bench::tapRound("a")));
    }
  }
  return 0;
}
