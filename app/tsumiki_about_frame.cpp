#include "app/tsumiki_about_frame.h"

#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include "app/tsumiki_icon.h"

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
  new wxStaticText(this, wxID_ANY, _("Copyright (C) 2026 The TsumikiFude developers"),
                   wxPoint(10, 65));
}
