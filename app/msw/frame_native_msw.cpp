// The frame's native side on Windows: key entry is Keywarden's registered message to the
// frame's window procedure, so there is no filter to install.
#include <windows.h>

#include <cstdint>

#include "app/frame_native.h"
#include "app/hook_libraries.h"
#include "app/tsumiki_frame.h"

unsigned long frameWindowId(TsumikiFrame* frame) {
  // Window handles are 32-bit significant on 64-bit Windows as well.
  return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(frame->GetHWND()));
}

void installKeyMessageFilter(TsumikiFrame*) {}
void removeKeyMessageFilter(TsumikiFrame*) {}

void keepFocusWhenShown(TsumikiFrame* frame) {
  // Clicked, the status window must leave the keyboard focus with the application the user
  // types into (Show does the same for showing it).
  HWND window = frame->GetHWND();
  SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
}

void moveWindowNow(wxWindow* window, const wxPoint& place) {
  SetWindowPos(window->GetHWND(), nullptr, place.x, place.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

wxSize outerClientSize(TsumikiFrame* frame) {
  RECT client{};
  if (!GetClientRect(frame->GetHWND(), &client)) return wxSize(0, 0);
  return wxSize(client.right - client.left, client.bottom - client.top);
}

bool TsumikiFrame::Show(bool show) {
  if (!show || IsShown()) return wxFrame::Show(show);
  ShowWithoutActivating();
  return true;
}

WXLRESULT TsumikiFrame::MSWWindowProc(WXUINT message, WXWPARAM wParam, WXLPARAM lParam) {
  if (message == HookLibraries::keyMessage()) {
    handleKeyMessage(static_cast<long>(wParam & 0xFF), lParam != 0 ? 1 : 0);
  } else if (message == WM_ENDSESSION && wParam) {
    // Windows may end the process as soon as this returns: the learnt words are saved now,
    // not when the frame would be deleted at idle time.
    releaseHolder();
  }
  return wxFrame::MSWWindowProc(message, wParam, lParam);
}
