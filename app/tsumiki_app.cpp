#include "app/tsumiki_app.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <cstdio>

#include "app/app_desktop.h"
#include "app/fcitx5_addon_probe.h"
#include "app/frame_native.h"
#include "app/hook_libraries.h"
#include "app/installed_places.h"
#include "app/native_desktop.h"
#include "app/orderly_exit.h"
#include "app/reload_signal.h"
#include "app/sjis_text.h"
#include "app/toolkit_log.h"
#include "app/tsumiki_frame.h"
#include "conversion/label_translation.h"
#include "host/configuration_search.h"
#include "text/program_directory.h"

namespace {

// wxSIMPLE_BORDER would make GTK ask for no decorations at all: no caption, no close box.
constexpr long kFrameStyle = wxCAPTION | wxSTAY_ON_TOP | wxCLOSE_BOX | wxSYSTEM_MENU;

// Guide texts of the item model ("Clear", "BS") through the catalog, Shift_JIS both ways.
std::string translateSjis(const std::string& text) {
  std::optional<std::string> translated = wxToSjis(wxGetTranslation(sjisToWx(text)));
  return translated ? *translated : text;
}

std::string& configurationOverride() {
  static std::string path;
  return path;
}

}  // namespace

void setConfigurationOverride(std::string path) { configurationOverride() = std::move(path); }

TsumikiApp::TsumikiApp() = default;
TsumikiApp::~TsumikiApp() = default;

bool TsumikiApp::OnInit() {
  routeWxLog(toolkitDiagnosticsWanted());
  // The program directory is the running executable's, for catalogs and "href" alike: a bare
  // program name on the command line must not turn it into "/".
  const wxString programDirectory = wxString::FromUTF8(Tsumiki::programDirectory());
  locale = loadMessageCatalog(programDirectory);

  hookInstalled = false;
  mainFrame = new TsumikiFrame(nullptr, wxID_ANY, utf8("つみきふで"), wxDefaultPosition,
                               wxSize(645, 125), kFrameStyle, "frame");
  SetTopWindow(mainFrame);
  mainFrame->keepOuterSize();
  keepFocusWhenShown(mainFrame);

  try {
    desktop = std::make_unique<AppDesktop>(createSystemDesktop(), carryOutFrameRequest);
  } catch (const std::exception& error) {
    reportStartupError(error.what());
    return false;
  }
  Tsumiki::setCurrentDesktop(desktop.get());
  // A reload asked for before start-up is done changes nothing.
  dropReloadSignal();
  mainFrame->setReloadRequest([this] { reloadConfiguration(); });

  // A second copy (the menu entry chosen again) ends before it reads anything, and says so
  // where a person without a terminal sees it; a signal ends it at once while the box waits.
  const std::string runningCopy = HookLibraries::runningCopyMessage();
  if (!runningCopy.empty()) {
    reportStartupError(runningCopy);
    return false;
  }
  // So does one beside the fcitx5 addon, which would handle the same keys.
  if (Fcitx5AddonProbe::addonRunsInFcitx5()) {
    reportStartupError(Fcitx5AddonProbe::sideBySideMessage());
    return false;
  }

  // The configuration is read before anything is installed: a long load must neither hold
  // the keyboards nor outlast a termination signal, which ends the process at once until the
  // signals are taken over below (there is nothing to remove or save yet). The same holds
  // while an error box waits.
  // Paths stay bytes: a directory name that is not UTF-8 would not survive a wxString.
  const std::string path = configurationPath();
  if (path.empty()) {
    std::fputs("tsumikifude: no configuration file was found\n", stderr);
    wxMessageBox("Error! No Configuration File!!!", "Error", wxOK | wxICON_ERROR, mainFrame);
    return false;
  }
  const std::string error = mainFrame->loadConfiguration(path);
  if (!error.empty()) {
    reportStartupError(error);
    return false;
  }

  installExitSignals([this] { requestExit(); });
  const unsigned long window = frameWindowId(mainFrame);
  installKeyMessageFilter(mainFrame);
  // InputPilot first: its per-user block tells a second copy from a keyboard that another
  // program holds: a copy that started since the look above, or a block that cannot be used.
  if (!HookLibraries::installInputPilot(window)) {
    reportHookError(HookLibraries::inputPilotError());
    return false;
  }
  pilotInstalled = true;
  if (!HookLibraries::installKeyHook(window)) {
    reportHookError("the keyboard hook cannot be installed: " + HookLibraries::keyHookError());
    uninstallHooks();
    return false;
  }
  hookInstalled = true;
  guardWatch.SetOwner(this);
  Bind(wxEVT_TIMER, &TsumikiApp::OnGuardWatch, this, guardWatch.GetId());
  guardWatch.Start(500);
  // After the hooks: their connections share the handler, and any of them may notice first.
  installDisplayLossHandler([this] {
    Tsumiki::setCurrentDesktop(nullptr);
    TsumikiFrame::releaseTreeAfterDisplayLoss();
    if (pilotInstalled) HookLibraries::uninstallInputPilot();
  });

  mainFrame->Hide();
  if (exitRequested) {
    uninstallHooks();
    return false;
  }
  mainFrame->announceMissingTray();
  running = true;
  installReloadSignal([this] { reloadConfiguration(); });
  return true;
}

int TsumikiApp::OnExit() {
  uninstallHooks();
  Tsumiki::setCurrentDesktop(nullptr);
  Tsumiki::setLabelTranslator({});
  return 0;
}

std::string TsumikiApp::configurationPath() const {
  if (!configurationOverride().empty()) return configurationOverride();
  return Tsumiki::findConfiguration(Tsumiki::configurationCandidates(kInstalledSamples));
}

void TsumikiApp::reloadConfiguration() {
  if (!running || !mainFrame) return;
  // An action of the key event may be waiting on the desktop in a loop of its own: its tree
  // must outlive it.
  if (mainFrame->isHandlingKey()) {
    CallAfter([this] { reloadConfiguration(); });
    return;
  }
  const std::string path = configurationPath();
  const std::string error = path.empty()
                                ? "no configuration file found; the running one stays in use"
                                : mainFrame->reloadConfiguration(path);
  if (error.empty()) {
    std::fprintf(stderr, "tsumikifude: read the configuration again from %s\n", path.c_str());
    configurationMessage.clear();
  } else {
    std::fprintf(stderr, "tsumikifude: %s\n", error.c_str());
    configurationMessage = utf8Text(error);
  }
  if (!unguardedShown) mainFrame->showConfigurationMessage(configurationMessage);
  std::fflush(stderr);
}

void TsumikiApp::OnGuardWatch(wxTimerEvent&) {
  const bool unguarded = hookInstalled && HookLibraries::keyHookUnguarded();
  if (unguarded == unguardedShown || !mainFrame) return;
  unguardedShown = unguarded;
  mainFrame->showConfigurationMessage(
      unguarded ? _("No keyboard guard: keys go straight to the applications")
                : configurationMessage);
}

void TsumikiApp::uninstallHooks() {
  guardWatch.Stop();
  if (hookInstalled) HookLibraries::uninstallKeyHook();
  hookInstalled = false;
  if (pilotInstalled) HookLibraries::uninstallInputPilot();
  pilotInstalled = false;
}

void TsumikiApp::reportStartupError(const std::string& message) {
  std::fprintf(stderr, "tsumikifude: %s\n", message.c_str());
  std::fflush(stderr);
  wxMessageBox(utf8Text(message), "Error", wxOK | wxICON_ERROR, mainFrame);
}

void TsumikiApp::reportHookError(const std::string& message) {
#ifdef __WXMSW__
  // A program started from the desktop has no terminal: the box is all the user sees.
  reportStartupError(message);
#else
  std::fprintf(stderr, "tsumikifude: %s\n", message.c_str());
#endif
}

void TsumikiApp::requestExit() {
  // The same path as "E&xit": the frame closes, the tree is released and saved, the loop ends.
  if (running && mainFrame) {
    running = false;
    mainFrame->Close(true);
    // Called from a GLib source outside wx's own dispatch: the frame is deleted when idle.
    wxWakeUpIdle();
  } else {
    exitRequested = true;
  }
}

std::unique_ptr<wxLocale> loadMessageCatalog(const wxString& directory) {
  std::unique_ptr<wxLocale> locale;
  {
    // A language the system has no locale for must not end in a pop-up before anything runs.
    wxLogNull quiet;
    locale = std::make_unique<wxLocale>(wxLANGUAGE_DEFAULT);
  }
  // Beside the program first, then where an installed program keeps its catalogs.
  wxLocale::AddCatalogLookupPathPrefix(directory);
  wxLocale::AddCatalogLookupPathPrefix(directory + "/" + kInstalledLocale);
  locale->AddCatalog("Tsumiki");
  Tsumiki::setLabelTranslator(translateSjis);
  return locale;
}

void carryOutFrameRequest(Tsumiki::FrameRequest request) {
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (!top) return;
  switch (request) {
    case Tsumiki::FrameRequest::Show:
      top->Show(true);
      break;
    case Tsumiki::FrameRequest::Hide:
      top->Show(false);
      break;
    case Tsumiki::FrameRequest::Regist:
      if (TsumikiFrame* frame = dynamic_cast<TsumikiFrame*>(top)) frame->openRegistWordFrame();
      break;
  }
}
