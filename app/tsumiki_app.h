// The application object: start-up, configuration discovery and shutdown of the resident tool.
#pragma once

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <memory>
#include <string>

#include "app/tsumiki_frame.h"
#include "platform/desktop.h"

class AppDesktop;

// --config: the file start-up and reloads read instead of searching. Set before the toolkit
// starts; "" for the search.
void setConfigurationOverride(std::string path);

// What the window items ask for, done to the application's top window (the status window).
void carryOutFrameRequest(Tsumiki::FrameRequest request);

// The locale of the user's language with the "Tsumiki" catalog looked up in `directory`
// (DIR/LANG/LC_MESSAGES/Tsumiki.mo), and the item model's guide texts translated through it.
// Labels stay English where there is no catalog. Keep the result while windows exist.
std::unique_ptr<wxLocale> loadMessageCatalog(const wxString& directory);

class TsumikiApp : public wxApp {
 public:
  TsumikiApp();
  ~TsumikiApp() override;
  // Creates the hidden status window, installs Keywarden then InputPilot, finds and reads the
  // configuration. Any failure removes what was installed and ends the process.
  bool OnInit() override;
  // Removes both hooks (the frame and with it the tree are gone by now).
  int OnExit() override;

  TsumikiFrame* frame() const { return mainFrame; }
  // The configuration found (or given) again and read in place of the running one; when it
  // does not load, the running one stays and the error goes to stderr and the status window.
  // Only while running; inside a key event it waits for the event's end.
  void reloadConfiguration();

 private:
  // One line (UTF-8; a path in it may hold other bytes) on standard error and in a message
  // box owned by the hidden frame.
  void reportStartupError(const std::string& message);
  // A hook library refused: on standard error, and on Windows (no terminal) in a box as well.
  void reportHookError(const std::string& message);
  void uninstallHooks();
  void requestExit();
  // The --config file, else the first file of the search; "" when there is none.
  std::string configurationPath() const;

  // Shows in the status window that keys go straight to the applications while the hook is
  // without its guard, and the configuration's line again once a guard is back.
  void OnGuardWatch(wxTimerEvent& event);

  bool hookInstalled = false;
  wxTimer guardWatch;
  bool unguardedShown = false;
  wxString configurationMessage;  // the last line about the configuration in the window
  bool pilotInstalled = false;
  bool running = false;
  bool exitRequested = false;
  std::unique_ptr<wxLocale> locale;
  std::unique_ptr<AppDesktop> desktop;
  // Null once the frame is destroyed ("E&xit", its close box): a later signal finds nothing.
  wxWeakRef<TsumikiFrame> mainFrame;
};
