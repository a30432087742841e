#include "app/native_desktop.h"
#include "platform/x11/x11_desktop.h"

std::unique_ptr<Tsumiki::Desktop> createSystemDesktop() {
  return std::make_unique<Tsumiki::X11Desktop>();
}
