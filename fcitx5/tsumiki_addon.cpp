#include "fcitx5/tsumiki_addon.h"

#include <dlfcn.h>
#include <fcitx-utils/keysym.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addonmanager.h>
#include <fcitx/candidatelist.h>
#include <fcitx/inputmethodmanager.h>
#include <fcitx/inputpanel.h>
#include <notifications_public.h>

#include <cstdio>
#include <filesystem>

#include "fcitx5/key_names.h"
#include "host/configuration_search.h"
#include "items/item.h"
#include "text/cp932.h"
#include "text/program_directory.h"

namespace Tsumiki {
namespace {

// The installed samples relative to the addon's folder (set by the install rules); in the build
// tree the repository's samples are found at ../../sample instead.
#ifdef TSUMIKI_ADDON_INSTALLED_SAMPLES
constexpr const char kInstalledSamples[] = TSUMIKI_ADDON_INSTALLED_SAMPLES;
#else
constexpr const char kInstalledSamples[] = "";
#endif

// The folder of this library: "href" values and the configuration beside the program are
// looked up there.
std::string libraryDirectory() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&libraryDirectory), &info) || !info.dli_fname) return ".";
  return std::filesystem::path(info.dli_fname).parent_path().string();
}

constexpr int kPanelPageSize = 10;

// A word of the panel: shown with its key, chosen by typing that key (the engine sees it).
class LabelledWord : public fcitx::CandidateWord {
 public:
  explicit LabelledWord(const std::string& text) : fcitx::CandidateWord(fcitx::Text(text)) {}
  void select(fcitx::InputContext*) const override {}
};

}  // namespace

TsumikiAddon::TsumikiAddon(fcitx::Instance* instance)
    : instance(instance),
      foreground(instance),
      desktop(Fcitx5Desktop::Hooks{[this](fcitx::InputContext* ic, ImeRequest request) {
                                     foreground.setStatus(ic, request);
                                   },
                                   [this](fcitx::InputContext* ic, const std::string& text) {
                                     foreground.input(ic, text, *keymapFor(ic));
                                   },
                                   [this](FrameRequest request) { frameRequest(request); }}),
      locks(instance->addonManager()),
      registWindows(instance->eventLoop(), libraryDirectory() + "/tsumiki-regist-word",
                    [this](const std::string& reading, const std::string& word) {
                      const std::optional<std::string> sjisReading = utf8ToCp932(reading);
                      const std::optional<std::string> sjisWord = utf8ToCp932(word);
                      if (sjisReading && sjisWord)
                        engine.storeLearningPair(*sjisReading, *sjisWord);
                    }) {
  setProgramDirectory(libraryDirectory());
  setCurrentDesktop(&desktop);
  watchers.emplace_back(instance->watchEvent(
      fcitx::EventType::InputContextKeyEvent, fcitx::EventWatcherPhase::PreInputMethod,
      [this](fcitx::Event& event) { onKey(static_cast<fcitx::KeyEvent&>(event)); }));
  watchers.emplace_back(
      instance->watchEvent(fcitx::EventType::InputContextFocusIn,
                           fcitx::EventWatcherPhase::PostInputMethod, [this](fcitx::Event& event) {
                             auto& focus = static_cast<fcitx::InputContextEvent&>(event);
                             desktop.setFocus(focus.inputContext());
                             // Before the first load is in there is nothing to show.
                             if (!firstLoad.valid() && engine.loaded())
                               showPanel(focus.inputContext());
                           }));
  watchers.emplace_back(instance->watchEvent(
      fcitx::EventType::InputContextFocusOut, fcitx::EventWatcherPhase::PostInputMethod,
      [this](fcitx::Event& event) {
        clearPanel(static_cast<fcitx::InputContextEvent&>(event).inputContext());
      }));
  dispatcher.attach(&instance->eventLoop());
  startFirstLoad();
}

TsumikiAddon::~TsumikiAddon() {
  watchers.clear();
  finishFirstLoad();
  registWindows.closeAll();  // a pair just given still reaches the tree, which then saves
  engine.release();
  setCurrentDesktop(nullptr);
}

void TsumikiAddon::frameRequest(FrameRequest request) {
  switch (request) {
    case FrameRequest::Show:
      statusShown = true;
      break;
    case FrameRequest::Hide:
      statusShown = false;
      break;
    case FrameRequest::Regist:
      registWindows.open(cp932ToUtf8Escaped(engine.headword()));
      break;
  }
}

void TsumikiAddon::reloadConfig() {
  finishFirstLoad();
  if (fcitx::InputContext* ic = panelOwner.get()) clearPanel(ic);
  loadConfiguration();
}

std::string TsumikiAddon::configurationPath() {
  const std::vector<std::string> candidates = configurationCandidates(kInstalledSamples);
  const std::string path = findConfiguration(candidates);
  if (path.empty())
    reportError("Error! No Configuration File!!! (looked for " + candidates.front() + " and " +
                std::to_string(candidates.size() - 1) + " more places)");
  return path;
}

void TsumikiAddon::startFirstLoad() {
  firstPath = configurationPath();
  if (firstPath.empty()) return;
  firstLoad = std::async(std::launch::async, [this] {
    HostLoad load;
    try {
      load = engine.load(firstPath);
    } catch (const std::exception& error) {
      // Said as a load that failed: the main thread must not meet it as an exception.
      load.error = firstPath + ": not loaded: " + error.what();
    }
    dispatcher.schedule([this] { finishFirstLoad(); });
    return load;
  });
}

void TsumikiAddon::finishFirstLoad() {
  if (!firstLoad.valid()) return;
  const HostLoad load = firstLoad.get();
  reportLoad(firstPath, load);
  if (fcitx::InputContext* ic = instance->mostRecentInputContext(); ic && ic->hasFocus())
    showPanel(ic);
}

void TsumikiAddon::loadConfiguration() {
  const std::string path = configurationPath();
  if (!path.empty()) reportLoad(path, engine.load(path));
}

void TsumikiAddon::reportLoad(const std::string& path, const HostLoad& load) {
  if (!load.error.empty()) {
    reportError(load.error);
    return;
  }
  std::fprintf(stderr, "tsumikifude: configuration %s\n", path.c_str());
  const std::string findings = findingsSummary(path, load.findings.size());
  if (!findings.empty()) std::fprintf(stderr, "tsumikifude: %s\n", findings.c_str());
  for (const std::string& note : load.notes)
    std::fprintf(stderr, "tsumikifude: %s\n", note.c_str());
}

void TsumikiAddon::reportError(const std::string& message) {
  // Without a configuration every key goes on to fcitx5 as if the addon were not there; after
  // a reload the running tables stay. Either way the person is told why.
  std::fprintf(stderr, "tsumikifude: %s\n", message.c_str());
  std::fflush(stderr);
  // Not a tip: a tip offers "do not show again", and this must not be hidden for good. The
  // next error replaces the last one.
  if (fcitx::AddonInstance* notifications = instance->addonManager().addon("notifications"))
    errorNotification = notifications->call<fcitx::INotifications::sendNotification>(
        "TsumikiFude", errorNotification, "dialog-error",
        "TsumikiFude: the configuration did not load", message, std::vector<std::string>{}, 15000,
        nullptr, nullptr);
}

const XkbVkMap* TsumikiAddon::keymapFor(fcitx::InputContext* ic) {
  const std::string im = instance->inputMethod(ic);
  const auto& group = instance->inputMethodManager().currentGroup();
  std::string layout = im.rfind("keyboard-", 0) == 0 ? im.substr(9) : group.layoutFor(im);
  if (layout.empty()) layout = group.defaultLayout();
  if (layout.empty()) layout = "us";
  auto found = keymaps.find(layout);
  if (found == keymaps.end()) {
    std::unique_ptr<XkbVkMap> map;
    try {
      map = std::make_unique<XkbVkMap>(layout);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "tsumikifude: %s; using the us layout\n", error.what());
      map = std::make_unique<XkbVkMap>("us");
    }
    found = keymaps.emplace(layout, std::move(map)).first;
  }
  return found->second.get();
}

void TsumikiAddon::onKey(fcitx::KeyEvent& event) {
  finishFirstLoad();
  if (!engine.loaded() || foreground.feeding()) return;
  fcitx::InputContext* ic = event.inputContext();
  const XkbVkMap* keymap = keymapFor(ic);
  const fcitx::Key& raw = event.rawKey();
  int vk = keymap->vkForKeycode(static_cast<std::uint32_t>(raw.code()));
  if (vk == 0 && raw.code() == 0) vk = vkForSym(raw.sym());
  if (vk == 0) return;  // a key with no VK meaning goes on to fcitx5 untouched
  if (locks.missedLockKey(event)) {
    // A lock key went by while no window of ours had the keyboard: the engine hears it now,
    // so that its mode is where the lock is (a key it passes has had its effect already).
    const int lockVk = vkForSym(FcitxKey_Caps_Lock);
    for (const bool lockUp : {false, true}) {
      desktop.beginKeyEvent(ic, *keymap, lockVk, lockUp, raw.states());
      engine.handleKey(lockVk, lockUp ? Up : Down);
      desktop.finishKeyEvent();
    }
  }
  const bool up = event.isRelease();
  desktop.beginKeyEvent(ic, *keymap, vk, up, raw.states());
  engine.handleKey(vk, up ? Up : Down);
  const bool passThrough = desktop.finishKeyEvent();
  locks.afterKey(event, !passThrough);
  if (engine.loaded()) showPanel(ic);
  if (!passThrough) event.filterAndAccept();
}

void TsumikiAddon::showPanel(fcitx::InputContext* ic) {
  if (!ic || !engine.loaded()) return;
  const PanelContent& content =
      panel.refresh(engine.status(StatusSnapshot::Guides::WithChoices), statusShown);
  if (content.empty()) {
    // The panel may be another input method's now: only what we showed is taken away.
    if (panelOwner.get() == ic) clearPanel(ic);
    return;
  }
  if (fcitx::InputContext* other = panelOwner.get(); other && other != ic) clearPanel(other);
  // A key's release mostly changes nothing: the client is not told the same again.
  if (panelOwner.get() == ic && content == shown) return;
  panelOwner = ic->watch();
  shown = content;
  fcitx::InputPanel& inputPanel = ic->inputPanel();
  fcitx::Text preedit;
  if (!content.preedit.empty()) {
    preedit.append(content.preedit, fcitx::TextFormatFlag::Underline);
    preedit.setCursor(static_cast<int>(content.preedit.size()));
  }
  if (ic->capabilityFlags().test(fcitx::CapabilityFlag::Preedit)) {
    inputPanel.setClientPreedit(preedit);
    inputPanel.setPreedit(fcitx::Text());
  } else {
    inputPanel.setPreedit(preedit);
  }
  inputPanel.setAuxUp(fcitx::Text(content.status));
  if (content.candidates.empty()) {
    inputPanel.setCandidateList(nullptr);
  } else {
    auto list = std::make_unique<fcitx::CommonCandidateList>();
    const XkbVkMap& keymap = *keymapFor(ic);
    std::vector<std::string> labels;
    for (const PanelContent::Candidate& candidate : content.candidates) {
      labels.push_back(keyLabel(keymap, candidate.vk) + ":");
      list->append<LabelledWord>(candidate.text);
    }
    list->setLabels(labels);
    // A page the screen can hold; fcitx5's own layout (the person's setting) lays it out.
    list->setPageSize(kPanelPageSize);
    list->setLayoutHint(fcitx::CandidateLayoutHint::NotSet);
    inputPanel.setCandidateList(std::move(list));
  }
  ic->updatePreedit();
  ic->updateUserInterface(fcitx::UserInterfaceComponent::InputPanel);
}

void TsumikiAddon::clearPanel(fcitx::InputContext* ic) {
  if (!ic || panelOwner.get() != ic) return;
  panelOwner.unwatch();
  fcitx::InputPanel& inputPanel = ic->inputPanel();
  inputPanel.setClientPreedit(fcitx::Text());
  inputPanel.setPreedit(fcitx::Text());
  inputPanel.setAuxUp(fcitx::Text());
  inputPanel.setCandidateList(nullptr);
  ic->updatePreedit();
  ic->updateUserInterface(fcitx::UserInterfaceComponent::InputPanel);
}

class TsumikiAddonFactory : public fcitx::AddonFactory {
  fcitx::AddonInstance* create(fcitx::AddonManager* manager) override {
    return new TsumikiAddon(manager->instance());
  }
};

}  // namespace Tsumiki

FCITX_ADDON_FACTORY(Tsumiki::TsumikiAddonFactory);
