#include "app/tsumiki_text.h"

#include <wx/settings.h>

TsumikiText::TsumikiText(wxWindow* parent, int code, const wxPoint& position, const wxSize& size)
    : wxStaticText(parent, wxID_ANY, wxEmptyString, position, size, wxST_NO_AUTORESIZE,
                   "staticText"),
      code(code) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}
