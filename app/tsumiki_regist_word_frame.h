// The word registration window: a reading and the word it is to become.
#pragma once

#include <wx/minifram.h>
#include <wx/textctrl.h>

#include <chrono>
#include <optional>
#include <string>

// Child of the main window (a TsumikiFrame). OK stores one use of the pair and closes the
// window; closing it otherwise stores nothing.
class TsumikiRegistWordFrame : public wxMiniFrame {
 public:
  static constexpr int kOkId = 5;

  TsumikiRegistWordFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style);
  // Shows the window with its outer top left at `place` (screen coordinates), even under a
  // window manager that places new windows by its own rules (openbox puts them at the top
  // left when that is free): moved back there once it is up.
  void showAt(const wxPoint& place);
  // Both fields show `text` (Shift_JIS).
  void setTexts(std::string text);
  void OnOK(wxCommandEvent& event);

  wxTextCtrl* beforeField() const { return beforeText; }
  wxTextCtrl* afterField() const { return afterText; }

 private:
  void OnMove(wxMoveEvent& event);

  wxTextCtrl* beforeText;
  wxTextCtrl* afterText;
  std::optional<wxPoint> wanted;
  std::chrono::steady_clock::time_point placeUntil;
  int moves = 0;

  wxDECLARE_EVENT_TABLE();
};
