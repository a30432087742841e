#include "items/window_items.h"

#include "platform/desktop.h"

namespace Tsumiki {

bool TShowFrame::execute() {
  currentDesktop().frameRequest(FrameRequest::Show);
  return true;
}

bool THideFrame::execute() {
  currentDesktop().frameRequest(FrameRequest::Hide);
  return true;
}

bool TShowRegistFrame::execute() {
  currentDesktop().frameRequest(FrameRequest::Regist);
  return true;
}

}  // namespace Tsumiki
