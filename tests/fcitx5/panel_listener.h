// fcitx5's input panel seen from outside: takes the panel's bus name (org.kde.impanel), so
// fcitx5's kimpanel addon sends it what the panel shows: the aux text and the candidates
// with their labels.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "inputpilot/dbus_link.h"

namespace Tsumiki::Testing {

struct PanelState {
  std::string aux;  // the aux text as last sent, shown or not
  bool auxShown = false;
  std::vector<std::string> labels;  // the candidates as last sent
  std::vector<std::string> texts;

  // "LABEL TEXT" pairs joined by " | ".
  std::string candidates() const;
};

class PanelListener {
 public:
  // Connects to the bus at `address` and becomes the panel; throws std::runtime_error.
  explicit PanelListener(const std::string& address);

  // Reads what fcitx5 sends until `condition` holds of the panel or `timeout` passes.
  bool waitFor(const std::function<bool(const PanelState&)>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));
  const PanelState& state() const { return panel; }
  InputPilot::DBusLink& bus() { return link; }

 private:
  void take(DBusMessage* message);

  InputPilot::DBusLink link;
  PanelState panel;
};

// The desktop's notification server (org.freedesktop.Notifications), as far as fcitx5's
// notifications addon uses it: the bodies of the notifications it was asked to show.
class NotificationListener {
 public:
  // Connects to the bus at `address` and takes the name; throws std::runtime_error.
  explicit NotificationListener(const std::string& address);
  // Answers calls until a notification body holds `text` or `timeout` passes.
  bool waitForBody(const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5));
  const std::vector<std::string>& bodies() const { return shown; }

 private:
  void answer(DBusMessage* message);

  InputPilot::DBusLink link;
  std::vector<std::string> shown;
};

}  // namespace Tsumiki::Testing
