#include "app/tsumiki_frame.h"

#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "app/frame_native.h"
#include "app/key_layout.h"
#include "app/message_lines.h"
#include "app/sjis_text.h"
#include "app/tsumiki_about_frame.h"
#include "app/tsumiki_icon.h"
#include "app/tsumiki_regist_word_frame.h"
#include "app/tsumiki_task_bar_icon.h"
#include "app/tsumiki_text.h"
#include "text/program_directory.h"

namespace {

// Mini frames draw their own caption, so the simple border costs them nothing on GTK.
constexpr long kChildWindowStyle =
    wxCAPTION | wxSIMPLE_BORDER | wxSTAY_ON_TOP | wxCLOSE_BOX | wxSYSTEM_MENU;

// The frame whose tree a lost display must still release: the newest one, until its
// destructor has released the tree (under keyEventLock).
std::atomic<TsumikiFrame*> treeOwner{nullptr};
// A frame's tree is being released or replaced, learning dictionaries saved, right now.
std::atomic<bool> treeSaving{false};

}  // namespace

wxMutex& keyEventLock() {
  static wxMutex lock(wxMUTEX_RECURSIVE);
  return lock;
}

// clang-format off
wxBEGIN_EVENT_TABLE(TsumikiFrame, wxFrame)
    EVT_MENU(TsumikiFrame::ExitId, TsumikiFrame::OnExit)
    EVT_MENU(TsumikiFrame::AboutId, TsumikiFrame::OnAbout)
    EVT_MENU(TsumikiFrame::RegistId, TsumikiFrame::OnRegist)
    EVT_MENU(TsumikiFrame::ReloadId, TsumikiFrame::OnReload)
    EVT_LEFT_DOWN(TsumikiFrame::OnLeftDown)
    EVT_RIGHT_DOWN(TsumikiFrame::OnRightDown)
    EVT_SYS_COLOUR_CHANGED(TsumikiFrame::OnSysColourChanged)
    EVT_SHOW(TsumikiFrame::OnShow)
    EVT_SIZE(TsumikiFrame::OnSize)
wxEND_EVENT_TABLE()

    // clang-format on

    TsumikiFrame::TsumikiFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name)
    : wxFrame(parent, id, title, pos, size, style, name) {
  treeOwner = this;
  decorationTimer.SetOwner(this);
  Bind(wxEVT_TIMER, &TsumikiFrame::OnDecorationTimer, this, decorationTimer.GetId());
  SetIcon(tsumikiIcon());
  taskBarIcon = new TsumikiTaskBarIcon;
  taskBarIcon->SetIcon(tsumikiIcon(), "Tsumiki Fude");
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

  popupMenu = new wxMenu;
  popupMenu->Append(RegistId, "&Regist Word");
  popupMenu->AppendSeparator();
  popupMenu->Append(AboutId, "&About");
  popupMenu->AppendSeparator();
  popupMenu->Append(ReloadId, "Reload &configuration");
  popupMenu->Append(ExitId, "E&xit");

  // Rows are 15 pixels apart: a small font keeps a guide word inside its 12-pixel label.
  wxFont keyFont = GetFont();
  keyFont.SetPixelSize(wxSize(0, 10));
  for (std::size_t i = 0; i < keyLabelCount(); ++i) {
    const KeyLabelPlace place = keyLabelPlace(i);
    TsumikiText* label = new TsumikiText(this, place.code, wxPoint(place.x, place.y),
                                         wxSize(place.width, kKeyLabelHeight));
    label->SetFont(keyFont);
    forwardMouse(label);
    keyLabels.push_back(label);
  }

  new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(525, 70), wxSize(110, 20), 0,
                 wxDefaultValidator, "text");

  auto valueLabel = [this](const char* text, int x, int y) {
    wxStaticText* label =
        new wxStaticText(this, wxID_ANY, _(text), wxPoint(x, y), wxDefaultSize, 0, "staticText");
    forwardMouse(label);
    return label;
  };
  codeLabel = valueLabel("Code", 20, 63);
  statusLabel = valueLabel("Status", 81, 63);
  globalValueLabel = valueLabel("GlobalValue", 142, 63);
  keyTableLabel = valueLabel("KeyTable", 20, 78);
  headwordLabel = valueLabel("Headword", 142, 78);
  // Room to the right of the headword, under the space bar's row and left of the text field,
  // down to the bottom (fitMessage); the whole message is its tooltip.
  messageLabel = new wxStaticText(this, wxID_ANY, wxEmptyString, wxPoint(260, kMessageTop),
                                  wxSize(260, 14), wxST_NO_AUTORESIZE, "staticText");
  messageLabel->SetFont(keyFont);
  messageLabel->SetForegroundColour(*wxRED);
  forwardMouse(messageLabel);
}

TsumikiFrame::~TsumikiFrame() {
  if (taskBarIcon) {
    taskBarIcon->RemoveIcon();
    delete taskBarIcon;
    taskBarIcon = nullptr;
  }
  removeKeyMessageFilter(this);
  {
    // Under the lock, so that a lost display either finds this frame with its tree or not at
    // all: once the tree is gone, the frame's memory is no business of the handler's.
    wxMutexLocker lock(keyEventLock());
    releaseHolder();
    TsumikiFrame* self = this;
    treeOwner.compare_exchange_strong(self, nullptr);
  }
  delete popupMenu;
}

void TsumikiFrame::releaseHolder() {
  wxMutexLocker lock(keyEventLock());
  if (!host.loaded()) return;
  // Saving the learning dictionaries touches no X connection: a lost display waits for it.
  treeSaving = true;
  host.release();
  treeSaving = false;
}

void TsumikiFrame::releaseTreeAfterDisplayLoss() {
  // The GUI thread may be stuck inside a key event on the dead connection: wait a little for
  // the lock (as long as a tree is being saved), then release the tree without it.
  bool locked = false;
  for (int i = 0; !locked && (i < 100 || treeSaving); ++i) {
    locked = keyEventLock().TryLock() == wxMUTEX_NO_ERROR;
    if (!locked) wxMilliSleep(10);
  }
  if (TsumikiFrame* frame = treeOwner.load())
    frame->host.release(Tsumiki::EngineHost::HeldKeys::Leave);
  if (locked) keyEventLock().Unlock();
}

void TsumikiFrame::reportLoad(const std::string& path, const Tsumiki::HostLoad& load) {
  const std::string findings = Tsumiki::findingsSummary(path, load.findings.size());
  if (!findings.empty()) std::fprintf(stderr, "tsumikifude: %s\n", findings.c_str());
  for (const std::string& note : load.notes)
    std::fprintf(stderr, "tsumikifude: %s\n", note.c_str());
  // A dictionary that cannot be read, or learnt words that could not be saved, leave the load
  // going: for a person without a terminal, the first note stands on the headword label until
  // the next key.
  if (!load.notes.empty()) {
    headwordLabel->SetLabelText(wxString::FromUTF8(load.notes.front()));
    headwordLabel->SetToolTip(wxString::FromUTF8(load.notes.front()));
  }
}

std::string TsumikiFrame::loadConfiguration(std::string path) {
  wxMutexLocker lock(keyEventLock());
  treeSaving = true;
  const Tsumiki::HostLoad load = host.load(path);
  treeSaving = false;
  if (!load.error.empty()) return load.error;
  reportLoad(path, load);
  return "";
}

std::string TsumikiFrame::reloadConfiguration(const std::string& path) {
  wxMutexLocker lock(keyEventLock());
  // Reading and saving touch no X connection: a lost display waits for them.
  treeSaving = true;
  const Tsumiki::HostLoad load = host.load(path);
  treeSaving = false;
  if (!load.error.empty()) return load.error;
  if (lastKey) refreshDisplay(lastKey->first, lastKey->second);
  reportLoad(path, load);
  return "";
}

void TsumikiFrame::showConfigurationMessage(const wxString& message) {
  configurationMessage = message;
  messageLabel->SetToolTip(message);
  fitMessage();
  // Shown whatever the mode: the person just asked for the reload.
  if (!message.empty()) Show(true);
}

void TsumikiFrame::fitMessage() {
  // The label reaches the bottom of the client area, which the window manager's decorations
  // decide: as many lines as fit there.
  const int height = std::max(GetClientSize().GetHeight() - kMessageTop - 1, 1);
  messageLabel->SetSize(messageLabel->GetSize().GetWidth(), height);
  const int lineHeight = std::max(messageLabel->GetTextExtent("Ag").GetHeight(), 1);
  const wxString home = wxString::FromUTF8(Tsumiki::homeDirectoryPath());
  messageLabel->SetLabelText(fitMessageLines(
      configurationMessage, home, messageLabel->GetSize().GetWidth(), height / lineHeight,
      [this](const wxString& line) { return messageLabel->GetTextExtent(line).GetWidth(); }));
}

void TsumikiFrame::handleKeyMessage(long wParam, long lParam) {
  wxMutexLocker lock(keyEventLock());
  if (!host.loaded()) return;
  const int code = static_cast<int>(wParam & 0xFF);
  const int kind = lParam != 0 ? Tsumiki::Up : Tsumiki::Down;
  ++keyEventDepth;
  host.handleKey(code, kind);
  --keyEventDepth;
  lastKey = std::make_pair(code, kind);
  ++keyMessages;
  displayStale = true;
  queueRefresh();
}

void TsumikiFrame::queueRefresh() {
  // Drawn once the keys waiting have been handled: a key waits behind no drawing of the keys
  // before it, and a burst of keys is drawn once.
  if (refreshQueued) return;
  refreshQueued = true;
  CallAfter(&TsumikiFrame::refreshWhenIdle);
}

void TsumikiFrame::refreshWhenIdle() {
  refreshQueued = false;
  // A hidden window draws nothing; showing it brings it up to date.
  if (displayStale && lastKey && IsShown()) refreshDisplay(lastKey->first, lastKey->second);
}

namespace {

// Setting a label lays its text out again even when it is the same.
void setLabel(wxStaticText* label, const wxString& text) {
  if (label->GetLabelText() != text) label->SetLabelText(text);
}

}  // namespace

void TsumikiFrame::refreshDisplay(int code, int kind) {
  wxMutexLocker lock(keyEventLock());
  if (!host.loaded()) return;
  displayStale = false;
  const Tsumiki::StatusSnapshot& status = host.status();
  setLabel(keyTableLabel, sjisToWx(status.table));
  setLabel(headwordLabel, sjisToWx(status.headword));
  setLabel(globalValueLabel, status.digits);
  // The labels stand in the snapshot's order (key_layout.cpp).
  for (std::size_t i = 0; i < keyLabels.size() && i < status.guideWords.size(); ++i)
    setLabel(keyLabels[i], sjisToWx(status.guideWords[i]));
  setLabel(codeLabel, wxString::Format("0x%x", code));
  setLabel(statusLabel, kind == Tsumiki::Up ? _("Up") : _("Down"));
}

void TsumikiFrame::storeLearningPair(std::string reading, std::string word) {
  wxMutexLocker lock(keyEventLock());
  host.storeLearningPair(reading, word);
}

void TsumikiFrame::openRegistWordFrame() {
  TsumikiRegistWordFrame* window = new TsumikiRegistWordFrame(
      this, wxID_ANY, "Regist Word", wxDefaultPosition, wxSize(400, 180), kChildWindowStyle);
  std::string headword;
  {
    wxMutexLocker lock(keyEventLock());
    headword = host.headword();
  }
  window->setTexts(headword);
  if (shownOnce) {
    const wxPoint position = GetPosition();
    window->showAt(wxPoint(position.x, position.y + GetSize().GetHeight()));
  } else {
    // Before the status window was ever shown nobody knows where it will be (the window
    // manager places it): the middle of the screen, not under a corner at (0, 0).
    window->CentreOnScreen(wxBOTH);
    window->showAt(window->GetPosition());
  }
}

void TsumikiFrame::OnExit(wxCommandEvent&) { Close(true); }

void TsumikiFrame::OnAbout(wxCommandEvent&) {
  (new TsumikiAboutFrame(this, wxID_ANY, "About", wxDefaultPosition, wxSize(250, 120),
                         kChildWindowStyle))
      ->Show();
}

void TsumikiFrame::OnRegist(wxCommandEvent&) { openRegistWordFrame(); }

void TsumikiFrame::OnReload(wxCommandEvent&) {
  if (reloadRequest) reloadRequest();
}

void TsumikiFrame::OnLeftDown(wxMouseEvent&) { Hide(); }

void TsumikiFrame::OnRightDown(wxMouseEvent& event) {
  wxPoint position = event.GetPosition();
  wxWindow* source = dynamic_cast<wxWindow*>(event.GetEventObject());
  if (source && source != this) position = ScreenToClient(source->ClientToScreen(position));
  PopupMenu(popupMenu, position);
}

void TsumikiFrame::OnShow(wxShowEvent& event) {
  if (event.IsShown()) {
    if (displayStale) queueRefresh();
    shownOnce = true;
    decorationChecks = 0;
    sizeNudges = 0;
    decorationTimer.Start(50);
  }
  event.Skip();
}

void TsumikiFrame::keepOuterSize() {
  outerSize = GetSize();
  lastDecorations = GetSize() - GetClientSize();
  SetSizeHints(outerSize, outerSize);
}

void TsumikiFrame::fitDecorations() {
  // GTK learns the size of the window manager's decorations only once the window is on the
  // screen, and then keeps the client size: give the outer size back to the decorations. The
  // size hints go first, or GTK keeps the window within the old ones.
  const wxSize decorations = GetSize() - GetClientSize();
  if (outerSize != wxDefaultSize && decorations != lastDecorations) {
    lastDecorations = decorations;
    SetSizeHints(outerSize, outerSize);
    if (GetSize() != outerSize) SetSize(outerSize);
  }
}

void TsumikiFrame::OnSize(wxSizeEvent& event) {
  fitDecorations();
  if (messageLabel) fitMessage();
  event.Skip();
}

void TsumikiFrame::OnDecorationTimer(wxTimerEvent&) {
  // The decorations' size may arrive without a size event: look for it a while after a show.
  fitDecorations();
  // GTK may also believe it has the size it last asked for while the X window kept the old
  // one: a request one pixel off, then one for the size again (a tick apart, or GTK folds
  // them into none) makes it ask once more.
  const wxSize decorations = GetSize() - GetClientSize();
  if (outerSize != wxDefaultSize && decorations.y > 0) {
    const wxSize actual = outerClientSize(this) + decorations;
    if (steppedOff) {
      steppedOff = false;
      SetSizeHints(outerSize, outerSize);
      SetSize(outerSize);
    } else if (actual != outerSize && GetSize() == outerSize && sizeNudges < 5) {
      ++sizeNudges;
      steppedOff = true;
      SetSizeHints(outerSize + wxSize(1, 1), outerSize + wxSize(1, 1));
      SetSize(outerSize + wxSize(1, 1));
    }
  }
  if (++decorationChecks >= 40) decorationTimer.Stop();
}

void TsumikiFrame::announceMissingTray() const {
  if (wxTaskBarIcon::IsAvailable()) return;
  // The icon appears by itself if a notification area starts later.
  std::fputs(
      "tsumikifude: this desktop has no notification area (tray): the status window shows "
      "with the key the configuration binds to <showframe/> (in the sample Caps Lock, "
      "Eisu, Zenkaku/Hankaku or Henkan)\n",
      stderr);
}

void TsumikiFrame::OnSysColourChanged(wxSysColourChangedEvent& event) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  Refresh(true);
  event.Skip();
}

void TsumikiFrame::forwardMouse(wxWindow* child) {
  child->Bind(wxEVT_LEFT_DOWN, &TsumikiFrame::OnLeftDown, this);
  child->Bind(wxEVT_RIGHT_DOWN, &TsumikiFrame::OnRightDown, this);
}
