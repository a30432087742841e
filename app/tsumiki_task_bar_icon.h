// The notification-area icon: the way back to the hidden status window.
#pragma once

#include <wx/taskbar.h>

// A left click shows the application's top window (never hides it); no menu of its own.
class TsumikiTaskBarIcon : public wxTaskBarIcon {
 public:
  virtual void OnLeftButtonDown(wxTaskBarIconEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};
