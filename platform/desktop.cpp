#include "platform/desktop.h"

namespace Tsumiki {
namespace {

class IdleDesktop : public Desktop {
 public:
  void sendKey(int, bool) override {}
  bool isKeyReleased(int) override { return true; }
  void sendImeChars(const std::string&) override {}
  void setImeStatus(ImeRequest) override {}
  void inputIme(const std::string&) override {}
  void frameRequest(FrameRequest) override {}
};

IdleDesktop idleDesktop;
Desktop* installed = nullptr;

}  // namespace

Desktop& currentDesktop() { return installed ? *installed : idleDesktop; }

Desktop* setCurrentDesktop(Desktop* desktop) {
  Desktop* previous = installed;
  installed = desktop;
  return previous;
}

}  // namespace Tsumiki
