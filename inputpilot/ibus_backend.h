// IBus: open and close by switching the global engine between a keyboard layout engine and a
// Japanese engine. IBus refuses engine properties from other processes, so modes do nothing.
#pragma once

#include <string>

#include "inputpilot/dbus_link.h"
#include "inputpilot/ime_backend.h"

namespace InputPilot {

class IbusBackend : public ImeBackend {
 public:
  // Finds the daemon's bus ($IBUS_ADDRESS, else its address file for this display) and
  // connects; false with the reason.
  bool connect(std::string& why);

  const char* name() const override { return "ibus"; }
  void setOpen(bool open) override;
  void setMode(ImeMode) override {}
  bool isComposing() override;
  // A switch of the global engine drops the composition.
  bool closingCommits() const override { return false; }
  bool isConnected() override { return link.isConnected(); }

  // Where ibus-daemon writes its address: `configHome`/ibus/bus/MACHINE-HOST-NUMBER, HOST
  // "unix" when $DISPLAY names none; empty for a malformed display.
  static std::string addressFile(const std::string& configHome, const std::string& machineId,
                                 const std::string& display);
  // The IBUS_ADDRESS line of such a file's text; empty when there is none.
  static std::string addressFromFile(const std::string& text);

 private:
  std::string globalEngine();
  std::string japaneseEngine();

  DBusLink link;
  std::string japanese;
  std::string keyboard = "xkb:us::eng";
};

}  // namespace InputPilot
