// The word registration window: a reading and the word it is to become.
#pragma once

#include <wx/minifram.h>
#include <wx/textctrl.h>

#include <string>

// Child of the main window (a TsumikiFrame). OK stores one use of the pair and closes the
// window; closing it otherwise stores nothing.
class TsumikiRegistWordFrame : public wxMiniFrame {
 public:
  static constexpr int kOkId = 5;

  TsumikiRegistWordFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style);
  // Both fields show `text` (Shift_JIS).
  void setTexts(std::string text);
  void OnOK(wxCommandEvent& event);

  wxTextCtrl* beforeField() const { return beforeText; }
  wxTextCtrl* afterField() const { return afterText; }

 private:
  wxTextCtrl* beforeText;
  wxTextCtrl* afterText;

  wxDECLARE_EVENT_TABLE();
};
