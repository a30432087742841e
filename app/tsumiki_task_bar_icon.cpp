#include "app/tsumiki_task_bar_icon.h"

#include <wx/app.h>
#include <wx/window.h>

// clang-format off
wxBEGIN_EVENT_TABLE(TsumikiTaskBarIcon, wxTaskBarIcon)
    EVT_TASKBAR_LEFT_DOWN(TsumikiTaskBarIcon::OnLeftButtonDown)
wxEND_EVENT_TABLE()

    // clang-format on

    void TsumikiTaskBarIcon::OnLeftButtonDown(wxTaskBarIconEvent&) {
  if (wxWindow* top = wxTheApp->GetTopWindow()) top->Show(true);
}
