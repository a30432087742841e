#include "app/fcitx5_addon_probe.h"

#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace Fcitx5AddonProbe {
namespace {

// The session bus as libdbus would find it, without its last resort of launching one.
std::string sessionBusAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return address;
  // The per-user bus of systemd sessions, which libdbus also looks for.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return "";
  const std::string socket = std::string(runtime) + "/bus";
  struct stat info;
  if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid())
    return "";
  return "unix:path=" + socket;
}

// True when an entry (uniqueName, name, comment, category, configurable, enabled) of
// GetAddons' answer is "tsumikifude", enabled.
bool listsTheAddonEnabled(DBusMessage* reply) {
  DBusMessageIter answer;
  if (!dbus_message_iter_init(reply, &answer) ||
      dbus_message_iter_get_arg_type(&answer) != DBUS_TYPE_ARRAY)
    return false;
  DBusMessageIter entries;
  dbus_message_iter_recurse(&answer, &entries);
  for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_STRUCT;
       dbus_message_iter_next(&entries)) {
    DBusMessageIter field;
    dbus_message_iter_recurse(&entries, &field);
    if (dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_STRING) continue;
    const char* name = nullptr;
    dbus_message_iter_get_basic(&field, &name);
    if (!name || std::strcmp(name, "tsumikifude") != 0) continue;
    for (int i = 0; i < 5; ++i) dbus_message_iter_next(&field);
    if (dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_BOOLEAN) return false;
    dbus_bool_t enabled = FALSE;
    dbus_message_iter_get_basic(&field, &enabled);
    return enabled;
  }
  return false;
}

}  // namespace

bool addonRunsInFcitx5(int timeoutMilliseconds) {
  const std::string address = sessionBusAddress();
  if (address.empty()) return false;
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
  bool runs = false;
  if (bus && dbus_bus_register(bus, &error)) {
    DBusMessage* call = dbus_message_new_method_call("org.fcitx.Fcitx5", "/controller",
                                                     "org.fcitx.Fcitx.Controller1", "GetAddons");
    if (call) {
      // A fcitx5 that does not run is not started for the question.
      dbus_message_set_auto_start(call, FALSE);
      DBusMessage* reply =
          dbus_connection_send_with_reply_and_block(bus, call, timeoutMilliseconds, &error);
      if (reply) {
        runs = listsTheAddonEnabled(reply);
        dbus_message_unref(reply);
      }
      dbus_message_unref(call);
    }
  }
  dbus_error_free(&error);
  if (bus) {
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
  }
  return runs;
}

std::string sideBySideMessage() {
  return "TsumikiFude already runs inside fcitx5 in this session (its addon), and the two would "
         "both handle every key: type through fcitx5, or turn the addon off (fcitx5-configtool: "
         "Addons, TsumikiFude; then restart fcitx5) and start tsumikifude again";
}

}  // namespace Fcitx5AddonProbe
