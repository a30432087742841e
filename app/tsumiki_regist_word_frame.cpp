#include "app/tsumiki_regist_word_frame.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/frame_native.h"
#include "app/sjis_text.h"
#include "app/tsumiki_frame.h"
#include "app/tsumiki_icon.h"

#include <algorithm>

// clang-format off
wxBEGIN_EVENT_TABLE(TsumikiRegistWordFrame, wxMiniFrame)
    EVT_BUTTON(TsumikiRegistWordFrame::kOkId, TsumikiRegistWordFrame::OnOK)
    EVT_MOVE(TsumikiRegistWordFrame::OnMove)
wxEND_EVENT_TABLE()

    // clang-format on

    TsumikiRegistWordFrame::TsumikiRegistWordFrame(wxWindow* parent, wxWindowID id,
                                                   const wxString& title, const wxPoint& pos,
                                                   const wxSize& size, long style)
    : wxMiniFrame(parent, id, title, pos, size, style) {
  Centre(wxBOTH);
  SetIcon(tsumikiIcon());
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  // Fields as high as GTK draws them (more than 20 pixels).
  wxStaticText* afterLabel = new wxStaticText(this, wxID_ANY, _("After Change"), wxPoint(10, 70));
  afterText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(10, 90), wxSize(370, -1));
  wxStaticText* beforeLabel = new wxStaticText(this, wxID_ANY, _("Before Change"), wxPoint(10, 10));
  beforeText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(10, 30), wxSize(370, -1));
  wxButton* ok = new wxButton(this, kOkId, _("   OK   "), wxPoint(300, 120));
  // The places above are for 20-pixel fields and an "OK" button; stacked in the same order
  // with the button at the right, nothing overlaps or leaves the window in any language.
  wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
  column->Add(beforeLabel, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  column->Add(beforeText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
  column->Add(afterLabel, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  column->Add(afterText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
  column->Add(ok, 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizer(column);
  const wxSize needed = column->GetMinSize();
  SetClientSize(
      wxSize(std::max(GetClientSize().x, needed.x), std::max(GetClientSize().y, needed.y)));
  Layout();
}

void TsumikiRegistWordFrame::showAt(const wxPoint& place) {
  wanted = place;
  placeUntil = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  Move(place);
  Show();
}

void TsumikiRegistWordFrame::OnMove(wxMoveEvent& event) {
  // The window manager's own placement may come after the first moves: for a moment after
  // showing, the window goes back to its place, a few times at most, never for ever.
  if (wanted && std::chrono::steady_clock::now() < placeUntil && GetPosition() != *wanted &&
      moves++ < 5)
    moveWindowNow(this, *wanted);
  event.Skip();
}

void TsumikiRegistWordFrame::setTexts(std::string text) {
  beforeText->SetValue(sjisToWx(text));
  afterText->SetValue(sjisToWx(text));
}

void TsumikiRegistWordFrame::OnOK(wxCommandEvent&) {
  const std::optional<std::string> word = wxToSjis(afterText->GetValue());
  const std::optional<std::string> reading = wxToSjis(beforeText->GetValue());
  if (!word || !reading) {
    // Storing a cut or altered text would teach the dictionary something the user never
    // typed; keep the window open so the text can be corrected.
    wxMessageBox(_("The text holds a character that Shift_JIS cannot store."), "Error",
                 wxOK | wxICON_ERROR, this);
    return;
  }
  TsumikiFrame* frame = dynamic_cast<TsumikiFrame*>(GetParent());
  if (frame) frame->storeLearningPair(*reading, *word);
  Close(true);
}
