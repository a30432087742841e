#include "app/tsumiki_about_frame.h"

#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include "app/tsumiki_icon.h"
#include "app/window_fit.h"

TsumikiAboutFrame::TsumikiAboutFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style)
    : wxMiniFrame(parent, id, title, pos, size, style) {
  Centre(wxBOTH);
  SetIcon(tsumikiIcon());
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  wxStaticText* name = new wxStaticText(this, wxID_ANY, _("Tsumiki Fude"), wxPoint(10, 10));
  wxFont font = name->GetFont();
  font.SetPointSize(20);
  name->SetFont(font);
  // Sized for the 20-point text, not for the default font it was created with (GTK's size
  // request does not know of the new font yet).
  name->SetSize(name->GetTextExtent(name->GetLabel()));
  wxStaticText* copyright = new wxStaticText(
      this, wxID_ANY, _("Copyright (C) 2026 The TsumikiFude developers"), wxPoint(10, 65));
  copyright->Wrap(GetClientSize().x - 20);
  growToFitChildren(this, 10);
  Centre(wxBOTH);  // again, when it grew
}
