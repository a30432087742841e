// One key label of the status window's keyboard picture.
#pragma once

#include <wx/stattext.h>

// Shows the guide word of one virtual key; keeps its size whatever its text.
class TsumikiText : public wxStaticText {
 public:
  TsumikiText(wxWindow* parent, int code, const wxPoint& position, const wxSize& size);
  int getCode() const { return code; }

 private:
  int code;
};
