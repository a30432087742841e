// The About window: the product name and a copyright line.
#pragma once

#include <wx/minifram.h>

// Centred over its parent; lives until closed or until the parent goes.
class TsumikiAboutFrame : public wxMiniFrame {
 public:
  TsumikiAboutFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                    const wxSize& size, long style);
};
