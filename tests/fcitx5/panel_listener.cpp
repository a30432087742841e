/*
 * Plays two D-Bus services that fcitx5 talks to, the kimpanel panel and the notification server,
 * and records what it is sent. Each listener connects to the given bus and must become the owner
 * of its well-known name, or its constructor throws. Nothing is read in the background: messages
 * are taken only inside waitFor and waitForBody, which drain the connection, update the recorded
 * state and test it again until it fits or time runs out. The notification side also replies to
 * the calls it knows.
 */
#include "tests/fcitx5/panel_listener.h"

#include <stdexcept>

namespace Tsumiki::Testing {
namespace {

// Leaves `it` on the array, so the caller steps to the next argument itself. Anything other than
// an array gives an empty list. The strings are copied because libdbus owns them only as long as
// the message lives.
std::vector<std::string> stringArray(DBusMessageIter& it) {
  std::vector<std::string> values;
  if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY) return values;
  DBusMessageIter items;
  dbus_message_iter_recurse(&it, &items);
  while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRING) {
    const char* value = nullptr;
    dbus_message_iter_get_basic(&items, &value);
    values.push_back(value ? value : "");
    dbus_message_iter_next(&items);
  }
  return values;
}

}  // namespace

std::string PanelState::candidates() const {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) joined += " | ";
    // A text without a label keeps the separating space: label "1" with texts "a" and "b" gives "1
    // a", then " | ", then " b".
    joined += (i < labels.size() ? labels[i] : "") + " " + texts[i];
  }
  return joined;
}

PanelListener::PanelListener(const std::string& address) {
  std::string error;
  if (!link.openAddress(address, error)) throw std::runtime_error(error);
  DBusConnection* bus = link.connection();
  // Signals are broadcast and reach this connection only through a match rule, while method calls
  // to the owned name arrive without one. Adding the rule before taking the name means no signal
  // sent in response to the name is missed.
  dbus_bus_add_match(bus, "type='signal',interface='org.kde.kimpanel.inputmethod'", nullptr);
  // Without queueing, a name that is already taken fails here at once instead of leaving the
  // listener waiting behind the other owner.
  if (dbus_bus_request_name(bus, "org.kde.impanel", DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr) !=
      DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
    throw std::runtime_error("cannot own org.kde.impanel");
}

bool PanelListener::waitFor(const std::function<bool(const PanelState&)>& condition,
                            std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  DBusConnection* bus = link.connection();
  // The condition is tested before anything is read, so state left from an earlier wait can
  // satisfy it immediately. After that it sees the panel only once all queued messages are
  // applied, not between two of them.
  while (!condition(panel)) {
    if (std::chrono::steady_clock::now() > until) return false;
    dbus_connection_read_write(bus, 10);
    while (DBusMessage* message = dbus_connection_pop_message(bus)) {
      take(message);
      dbus_message_unref(message);
    }
  }
  return true;
}

// Each argument's type is checked before it is read, and messages of other kinds are ignored. Text
// and visibility of the aux line come as separate signals, so either can change without the other.
void PanelListener::take(DBusMessage* message) {
  DBusMessageIter it;
  const bool hasArgs = dbus_message_iter_init(message, &it);
  if (dbus_message_is_signal(message, "org.kde.kimpanel.inputmethod", "UpdateAux") && hasArgs &&
      dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) {
    const char* text = nullptr;
    dbus_message_iter_get_basic(&it, &text);
    panel.aux = text ? text : "";
  } else if (dbus_message_is_signal(message, "org.kde.kimpanel.inputmethod", "ShowAux") &&
             hasArgs && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_BOOLEAN) {
    dbus_bool_t shown = false;
    dbus_message_iter_get_basic(&it, &shown);
    panel.auxShown = shown;
  } else if (dbus_message_is_method_call(message, "org.kde.impanel2", "SetLookupTable") &&
             hasArgs) {
    // Labels are the first argument and texts the second. Both lists are replaced together, which
    // keeps their indexes matching.
    panel.labels = stringArray(it);
    dbus_message_iter_next(&it);
    panel.texts = stringArray(it);
  }
}

NotificationListener::NotificationListener(const std::string& address) {
  std::string error;
  if (!link.openAddress(address, error)) throw std::runtime_error(error);
  if (dbus_bus_request_name(link.connection(), "org.freedesktop.Notifications",
                            DBUS_NAME_FLAG_DO_NOT_QUEUE,
                            nullptr) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
    throw std::runtime_error("cannot own org.freedesktop.Notifications");
}

bool NotificationListener::waitForBody(const std::string& text, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  // Bodies are never removed, so a notification from an earlier wait also matches. To wait for a
  // new one, use a text that has not been shown before.
  auto seen = [&] {
    for (const std::string& body : shown)
      if (body.find(text) != std::string::npos) return true;
    return false;
  };
  while (!seen()) {
    if (std::chrono::steady_clock::now() > until) return false;
    dbus_connection_read_write(link.connection(), 10);
    while (DBusMessage* message = dbus_connection_pop_message(link.connection())) {
      answer(message);
      dbus_message_unref(message);
    }
  }
  return true;
}

void NotificationListener::answer(DBusMessage* message) {
  const char* interface = "org.freedesktop.Notifications";
  DBusMessage* reply = nullptr;
  if (dbus_message_is_method_call(message, interface, "GetCapabilities")) {
    reply = dbus_message_new_method_return(message);
    const char* capabilities[] = {"body"};
    const char** items = capabilities;
    dbus_message_append_args(reply, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &items, 1,
                             DBUS_TYPE_INVALID);
  } else if (dbus_message_is_method_call(message, interface, "Notify")) {
    // app_name, replaces_id, app_icon, summary, body, ...
    DBusMessageIter it;
    if (dbus_message_iter_init(message, &it)) {
      // Steps over the four arguments before the body, which is the fifth.
      for (int i = 0; i < 4; ++i) dbus_message_iter_next(&it);
      if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) {
        const char* body = nullptr;
        dbus_message_iter_get_basic(&it, &body);
        shown.push_back(body ? body : "");
      }
    }
    reply = dbus_message_new_method_return(message);
    // The count after adding this body serves as the id, so the first notification gets 1; the
    // notification specification does not allow 0 as an id.
    dbus_uint32_t id = static_cast<dbus_uint32_t>(shown.size());
    dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
  }
  // Other messages leave `reply` NULL and go unanswered. Sending takes its own reference, so ours
  // is dropped here.
  if (reply) {
    dbus_connection_send(link.connection(), reply, nullptr);
    dbus_message_unref(reply);
  }
}

}  // namespace Tsumiki::Testing
