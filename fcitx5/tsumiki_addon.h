// The fcitx5 front end: a module, not an input method. Its key watchers run before whatever
// input method is active, so the engine sees every key of every input context, also while the
// IME items have switched the context to the user's other input method. Thin: events go to
// the engine host and the fcitx5 desktop backend, which know the rest.
#pragma once

#include <fcitx-utils/eventdispatcher.h>
#include <fcitx-utils/handlertable.h>
#include <fcitx/addoninstance.h>
#include <fcitx/event.h>
#include <fcitx/instance.h>

#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fcitx5/fcitx5_desktop.h"
#include "fcitx5/foreground_input_method.h"
#include "fcitx5/lock_keeper.h"
#include "fcitx5/panel_view.h"
#include "fcitx5/regist_word_windows.h"
#include "fcitx5/xkb_vk_map.h"
#include "host/engine_host.h"

namespace Tsumiki {

class TsumikiAddon : public fcitx::AddonInstance {
 public:
  explicit TsumikiAddon(fcitx::Instance* instance);
  // Releases the keys held for the desktop and the tree (learning dictionaries are saved):
  // fcitx5 unloads its addons when it ends, on SIGTERM too.
  ~TsumikiAddon() override;

  // fcitx5's "reload" of this addon (ReloadAddonConfig): reads the configuration again; one
  // that does not load leaves the running tables.
  void reloadConfig() override;

 private:
  // The first load runs on a thread of its own, so that fcitx5 goes on starting (it takes its
  // D-Bus name only once every addon is in): reading the configuration and mapping the
  // dictionaries must not hold it up. Nothing touches the engine until the load is in: a key
  // that comes before waits for it, so no key is handled without the tables.
  void startFirstLoad();
  // Takes the first load in (waiting for it) and says what it did; nothing once done.
  void finishFirstLoad();
  void loadConfiguration();
  // The configuration to read, or "" after saying that there is none.
  std::string configurationPath();
  void reportLoad(const std::string& path, const HostLoad& load);
  void reportError(const std::string& message);
  void onKey(fcitx::KeyEvent& event);
  // showframe and hideframe turn the panel's status line on and off; showregistframe opens
  // a registration window with the headword.
  void frameRequest(FrameRequest request);
  void showPanel(fcitx::InputContext* ic);
  void clearPanel(fcitx::InputContext* ic);
  const XkbVkMap* keymapFor(fcitx::InputContext* ic);

  fcitx::Instance* instance;
  ForegroundInputMethod foreground;
  Fcitx5Desktop desktop;
  EngineHost engine;
  std::future<HostLoad> firstLoad;  // valid until taken in
  std::string firstPath;
  fcitx::EventDispatcher dispatcher;  // the first load tells the main thread it is done
  PanelView panel;
  LockKeeper locks;
  bool statusShown = false;
  std::uint32_t errorNotification = 0;
  // The input context whose panel shows our content now, and that content.
  fcitx::TrackableObjectReference<fcitx::InputContext> panelOwner;
  PanelContent shown;
  std::map<std::string, std::unique_ptr<XkbVkMap>> keymaps;  // by layout; never dropped
  std::vector<std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>>> watchers;
  RegistWordWindows registWindows;  // after the engine: its pairs go there
};

}  // namespace Tsumiki
