#include "inputpilot/fcitx5_backend.h"

#include <chrono>

#include "inputpilot/typing/fcitx5_modes.h"

namespace InputPilot {
namespace {

const char kService[] = "org.fcitx.Fcitx5";
const char kPath[] = "/controller";
const char kController[] = "org.fcitx.Fcitx.Controller1";

// fcitx5's panel protocol: whoever owns this name is the panel, and the panel's
// TriggerProperty signal runs a status action on the focused input context. The controller
// has no call for an engine's input mode, so a mode request briefly becomes the panel.
const char kPanelName[] = "org.kde.impanel";
const char kPanelPath[] = "/org/kde/impanel";
const char kPanelInterface[] = "org.kde.impanel";
const char kPanelMatch[] = "type='signal',interface='org.kde.kimpanel.inputmethod'";

using Clock = std::chrono::steady_clock;

// Labels fcitx5 shows for the input method in each mode (anthy and mozc alike).
const char* targetLabel(ImeMode mode) { return mode == ImeMode::AlphaNumeric ? "Ａ" : "あ"; }

// Collects the im label from a RegisterProperties or UpdateProperty signal.
bool labelFromSignal(DBusMessage* message, std::string& label) {
  DBusMessageIter it;
  if (!dbus_message_iter_init(message, &it)) return false;
  auto take = [&](const char* property) {
    std::string found = Fcitx5Backend::imLabel(property ? property : "");
    if (found.empty()) return false;
    label = found;
    return true;
  };
  if (dbus_message_is_signal(message, "org.kde.kimpanel.inputmethod", "UpdateProperty") &&
      dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) {
    const char* property = nullptr;
    dbus_message_iter_get_basic(&it, &property);
    return take(property);
  }
  if (dbus_message_is_signal(message, "org.kde.kimpanel.inputmethod", "RegisterProperties") &&
      dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_ARRAY) {
    DBusMessageIter item;
    dbus_message_iter_recurse(&it, &item);
    bool any = false;
    while (dbus_message_iter_get_arg_type(&item) == DBUS_TYPE_STRING) {
      const char* property = nullptr;
      dbus_message_iter_get_basic(&item, &property);
      any = take(property) || any;
      dbus_message_iter_next(&item);
    }
    // A list without an im property still shows fcitx5 has seen the panel.
    if (!any) label.clear();
    return true;
  }
  return false;
}

// Holds the panel name for the life of the object.
class PanelSession {
 public:
  explicit PanelSession(DBusConnection* bus) : bus(bus) {
    DBusError e;
    dbus_error_init(&e);
    dbus_bus_add_match(bus, kPanelMatch, &e);
    dbus_error_free(&e);
    held = dbus_bus_request_name(bus, kPanelName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &e) ==
           DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    dbus_error_free(&e);
  }
  ~PanelSession() {
    DBusError e;
    dbus_error_init(&e);
    if (held) dbus_bus_release_name(bus, kPanelName, &e);
    dbus_error_free(&e);
    dbus_bus_remove_match(bus, kPanelMatch, &e);
    dbus_error_free(&e);
    dbus_connection_flush(bus);
    // Drop what arrived for the panel; the next session starts clean.
    while (DBusMessage* message = dbus_connection_pop_message(bus)) dbus_message_unref(message);
  }
  PanelSession(const PanelSession&) = delete;
  PanelSession& operator=(const PanelSession&) = delete;

  // False when a real panel has the name: then fcitx5 ignores our signals.
  bool isHeld() const { return held; }

  // Waits until fcitx5 reports the im label, or `until`; true with `label` set.
  bool waitForLabel(Clock::time_point until, std::string& label) {
    while (Clock::now() < until) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
      if (!dbus_connection_read_write(bus, left > 0 ? left : 0)) return false;
      while (DBusMessage* message = dbus_connection_pop_message(bus)) {
        DBusMessagePtr owned(message);
        if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
          // fcitx5 asks the panel what it supports; answering at once keeps it from waiting.
          DBusMessagePtr error(dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD, ""));
          if (error && !dbus_message_get_no_reply(message))
            dbus_connection_send(bus, error.get(), nullptr);
          continue;
        }
        if (labelFromSignal(message, label)) return true;
      }
    }
    return false;
  }

  void trigger(const std::string& action) {
    DBusMessagePtr signal(dbus_message_new_signal(kPanelPath, kPanelInterface, "TriggerProperty"));
    std::string key = "/Fcitx/" + action;
    const char* arg = key.c_str();
    dbus_message_append_args(signal.get(), DBUS_TYPE_STRING, &arg, DBUS_TYPE_INVALID);
    dbus_connection_send(bus, signal.get(), nullptr);
    dbus_connection_flush(bus);
  }

 private:
  DBusConnection* bus;
  bool held = false;
};

}  // namespace

bool Fcitx5Backend::connect(std::string& why) {
  if (!link.openSession(why)) return false;
  if (!link.nameHasOwner(kService)) {
    why = "fcitx5 is not on the D-Bus session bus";
    return false;
  }
  return true;
}

void Fcitx5Backend::setOpen(bool open) {
  link.call(kService, kPath, kController, open ? "Activate" : "Deactivate");
}

bool Fcitx5Backend::isComposing() {
  int state = 0;
  return intArg(link.call(kService, kPath, kController, "State").get(), state) && state == 2;
}

std::string Fcitx5Backend::imLabel(const std::string& property) {
  if (property.compare(0, 10, "/Fcitx/im:") != 0) return "";
  std::size_t at = property.rfind("label=");
  if (at == std::string::npos) return "";
  at += 6;
  std::size_t end = property.find(',', at);
  return property.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The Japanese engine of the focused context: the current input method, or while the input
// method is closed (a keyboard layout is current) the first engine of the current group.
std::string Fcitx5Backend::japaneseEngine() {
  std::string current;
  stringArg(link.call(kService, kPath, kController, "CurrentInputMethod").get(), current);
  if (current.compare(0, 9, "keyboard-") != 0) return current;
  std::string group;
  if (!stringArg(link.call(kService, kPath, kController, "CurrentInputMethodGroup").get(), group))
    return "";
  DBusMessagePtr info =
      link.call(kService, kPath, kController, "InputMethodGroupInfo", {group.c_str()});
  DBusMessageIter it, items, entry;
  if (!info || !dbus_message_iter_init(info.get(), &it)) return "";
  if (!dbus_message_iter_next(&it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY)
    return "";
  dbus_message_iter_recurse(&it, &items);
  for (; dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRUCT;
       dbus_message_iter_next(&items)) {
    dbus_message_iter_recurse(&items, &entry);
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
    const char* name = nullptr;
    dbus_message_iter_get_basic(&entry, &name);
    if (name && std::string(name).compare(0, 9, "keyboard-") != 0) return name;
  }
  return "";
}

void Fcitx5Backend::setMode(ImeMode mode) {
  std::vector<std::string> actions = fcitx5ModeActions(japaneseEngine(), mode);
  if (actions.empty() || !link.connection()) return;
  PanelSession panel(link.connection());
  if (!panel.isHeld()) return;
  const std::string want = targetLabel(mode);
  std::string label;
  // fcitx5 lists the properties as soon as it sees the panel; no list, no focused context.
  if (!panel.waitForLabel(Clock::now() + std::chrono::milliseconds(500), label)) return;
  if (label == want) return;
  // fcitx5 now and then drops a trigger that comes while it is still setting the new panel
  // up: an action whose result does not show soon is sent once more.
  for (const std::string& action : actions) {
    for (auto patience : {std::chrono::milliseconds(400), std::chrono::milliseconds(600)}) {
      panel.trigger(action);
      // While closed, the list has no im property to read back: the action is taken as done.
      if (label.empty()) return;
      Clock::time_point until = Clock::now() + patience;
      while (panel.waitForLabel(until, label))
        if (label == want) return;
    }
  }
}

}  // namespace InputPilot
