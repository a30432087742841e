// The status window: owns the item tree, takes every key event and draws what each key would
// produce now.
#pragma once

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/engine_host.h"

class TsumikiText;
class TsumikiTaskBarIcon;

// Serialises key events. The thread that holds it may take it again: a key event can be
// handled while an action of the outer one is still waiting on the desktop.
wxMutex& keyEventLock();

class TsumikiFrame : public wxFrame {
 public:
  enum MenuId { ExitId = 1, AboutId = 2, RegistId = 3, ReloadId = 4 };

  TsumikiFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
               const wxSize& size, long style, const wxString& name);
  // Removes the tray icon, releases the keys still held for the desktop, then the tree
  // (learning dictionaries are saved as it goes).
  ~TsumikiFrame() override;

  // Reads the configuration at `path` and keeps its tree; says on stderr how many findings
  // the configuration check has, and names a dictionary that cannot be read there and on
  // the headword label. On failure answers the reader's one-line error in UTF-8 (file,
  // position, what failed); else "".
  std::string loadConfiguration(std::string path);
  bool hasConfiguration() const { return host.loaded(); }
  // Reads `path` in place of the running configuration (EngineHost::load says how: the
  // running tree stays when the file does not load, the learnt words are saved first). The
  // error is answered as by loadConfiguration. Not to be called inside a key event
  // (isHandlingKey).
  std::string reloadConfiguration(const std::string& path);
  bool isHandlingKey() const { return keyEventDepth > 0; }
  // What "Reload configuration" in the menu does (nothing until set).
  void setReloadRequest(std::function<void()> request) { reloadRequest = std::move(request); }
  // A line about the configuration in the window, shown; "" takes it away.
  void showConfigurationMessage(const wxString& message);
  wxStaticText* getMessageLabel() const { return messageLabel; }

  // One key message: code in the low byte of `wParam`, `lParam` non-zero for a release.
  // Ignored while no configuration is loaded. The display follows once no key message waits,
  // if the window is shown (else when it is shown).
  void handleKeyMessage(long wParam, long lParam);
  // Sets the labels that show something else now.
  void refreshDisplay(int code, int kind);
  // For tests: key messages handled so far, and whether a display refresh is still to come.
  long keyMessagesHandled() const { return keyMessages; }
  bool isRefreshQueued() const { return refreshQueued; }

  // One use of `word` for `reading` in the default candidate-word item's learning
  // dictionaries (Shift_JIS, both unchanged).
  void storeLearningPair(std::string reading, std::string word);
  // Opens another registration window, pre-filled with the current headword, just below.
  void openRegistWordFrame();

  // The window's outer size (decorations included) stays what it is now, not resizable: once
  // the window manager's decorations are known, the client area is that much smaller.
  void keepOuterSize();
  // One line on standard error when the desktop has no notification area to show the tray
  // icon in, saying how the window is shown instead.
  void announceMissingTray() const;

  // Releases the tree now (keys held for the desktop first); the frame shows what it showed.
  void releaseHolder();
  // The same for the running frame's tree, from any thread, once the display is gone: nothing
  // is sent any more. A frame that has already released its tree (or is gone) is not touched.
  static void releaseTreeAfterDisplayLoss();

  // For tests and the window filter: the labels in creation order and the value displays.
  const std::vector<TsumikiText*>& getKeyLabels() const { return keyLabels; }
  wxStaticText* getCodeLabel() const { return codeLabel; }
  wxStaticText* getStatusLabel() const { return statusLabel; }
  wxStaticText* getKeyTableLabel() const { return keyTableLabel; }
  wxStaticText* getHeadwordLabel() const { return headwordLabel; }
  wxStaticText* getGlobalValueLabel() const { return globalValueLabel; }
  wxMenu* getPopupMenu() const { return popupMenu; }

#ifdef __WXMSW__
  // Keywarden's key message, and the end of the session (learnt words saved before Windows
  // ends the process); everything else goes on to wxWidgets.
  WXLRESULT MSWWindowProc(WXUINT message, WXWPARAM wParam, WXLPARAM lParam) override;
  // Shown, the window leaves the keyboard focus with the application the user types into.
  bool Show(bool show = true) override;
#endif

 private:
  void OnExit(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnRegist(wxCommandEvent& event);
  void OnReload(wxCommandEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnSysColourChanged(wxSysColourChangedEvent& event);
  void OnShow(wxShowEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnDecorationTimer(wxTimerEvent& event);
  void fitDecorations();
  void queueRefresh();
  void refreshWhenIdle();
  // Lays the configuration message out in the lines the message label has room for.
  void fitMessage();
  // Clicks on a label belong to the frame, as they would with labels that ignore the mouse.
  void forwardMouse(wxWindow* child);

  wxMenu* popupMenu = nullptr;
  TsumikiTaskBarIcon* taskBarIcon = nullptr;
  std::vector<TsumikiText*> keyLabels;
  wxStaticText* codeLabel = nullptr;
  wxStaticText* statusLabel = nullptr;
  wxStaticText* keyTableLabel = nullptr;
  wxStaticText* headwordLabel = nullptr;
  wxStaticText* globalValueLabel = nullptr;
  wxStaticText* messageLabel = nullptr;
  static constexpr int kMessageTop = 77;  // under the space bar's row
  wxString configurationMessage;          // as given; the label shows it fitted
  // Says on stderr what a load found (the check's findings, the notes), and shows the first
  // note on the headword label.
  void reportLoad(const std::string& path, const Tsumiki::HostLoad& load);

  Tsumiki::EngineHost host;
  std::function<void()> reloadRequest;
  int keyEventDepth = 0;
  std::optional<std::pair<int, int>> lastKey;  // code and kind of the last key event
  long keyMessages = 0;
  bool displayStale = false;   // a key event came since the labels were set
  bool refreshQueued = false;  // refreshWhenIdle is on its way
  // Whether the window has been on the screen, so that its position means something.
  bool shownOnce = false;
  wxSize outerSize = wxDefaultSize;
  wxSize lastDecorations;
  wxTimer decorationTimer;
  int decorationChecks = 0;
  int sizeNudges = 0;
  bool steppedOff = false;

  wxDECLARE_EVENT_TABLE();
};
