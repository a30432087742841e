// fcitx5 over D-Bus: open and close through its controller, modes through the engine's own
// status actions.
#pragma once

#include <string>
#include <vector>

#include "inputpilot/dbus_link.h"
#include "inputpilot/ime_backend.h"

namespace InputPilot {

class Fcitx5Backend : public ImeBackend {
 public:
  // False, with the reason, when the session bus has no fcitx5 on it.
  bool connect(std::string& why);

  const char* name() const override { return "fcitx5"; }
  void setOpen(bool open) override;
  void setMode(ImeMode mode) override;
  bool isComposing() override;
  bool closingCommits() const override { return true; }
  bool isConnected() override { return link.isConnected(); }

  // The mode label of the input method property in a kimpanel property string
  // ("/Fcitx/im:Anthy:fcitx-anthy:Hiragana:menu,label=あ" gives あ); empty when none.
  static std::string imLabel(const std::string& property);

 private:
  std::string japaneseEngine();
  DBusLink link;
};

}  // namespace InputPilot
