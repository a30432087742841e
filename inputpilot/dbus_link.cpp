#include "inputpilot/dbus_link.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace InputPilot {
namespace {
constexpr int kHelloTimeoutMs = 1000;
}  // namespace

DBusMessagePtr& DBusMessagePtr::operator=(DBusMessagePtr&& other) noexcept {
  if (this != &other) {
    if (message) dbus_message_unref(message);
    message = other.message;
    other.message = nullptr;
  }
  return *this;
}

DBusLink::~DBusLink() {
  if (!bus) return;
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
}

bool DBusLink::openSession(std::string& error) {
  // Without an address libdbus would have dbus-launch start a bus for the display, which
  // outlives the program; a session without a bus has no framework on one either.
  // "disabled:" is what the program sets when it found none (libdbus would only fail on it).
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && std::strncmp(address, "disabled:", 9) == 0) address = nullptr;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info {};
  if (!(address && *address) &&
      !(runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &info) == 0 &&
        S_ISSOCK(info.st_mode))) {
    error = "no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
    return false;
  }
  DBusError e;
  dbus_error_init(&e);
  bus = dbus_bus_get_private(DBUS_BUS_SESSION, &e);
  if (!bus) {
    error = std::string("no D-Bus session bus: ") + (e.message ? e.message : "unknown error");
    dbus_error_free(&e);
    return false;
  }
  dbus_connection_set_exit_on_disconnect(bus, FALSE);
  return true;
}

bool DBusLink::openAddress(const std::string& address, std::string& error) {
  DBusError e;
  dbus_error_init(&e);
  bus = dbus_connection_open_private(address.c_str(), &e);
  // libdbus waits without end for a daemon that accepted the connection but is stopped (a
  // message queued before the handshake is flushed with no time-out), and dbus_bus_register
  // 25 s more: shake hands and say Hello within our own time-out instead.
  DBusMessagePtr hello(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                    DBUS_INTERFACE_DBUS, "Hello"));
  if (bus && hello) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHelloTimeoutMs);
    while (!dbus_connection_get_is_authenticated(bus) && dbus_connection_get_is_connected(bus)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      until - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) break;
      dbus_connection_read_write(bus, static_cast<int>(left));
    }
    DBusMessagePtr reply;
    if (dbus_connection_get_is_authenticated(bus))
      reply = DBusMessagePtr(
          dbus_connection_send_with_reply_and_block(bus, hello.get(), kHelloTimeoutMs, &e));
    if (!reply) {
      if (!dbus_error_is_set(&e)) dbus_set_error_const(&e, DBUS_ERROR_NO_REPLY, "no answer");
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
      bus = nullptr;
    }
  }
  if (!bus) {
    error = "cannot connect to " + address + ": " + (e.message ? e.message : "unknown error");
    dbus_error_free(&e);
    return false;
  }
  dbus_connection_set_exit_on_disconnect(bus, FALSE);
  return true;
}

DBusMessagePtr DBusLink::call(const char* service, const char* path, const char* interface,
                              const char* method, std::initializer_list<const char*> args,
                              int timeoutMs) {
  if (!bus) return DBusMessagePtr();
  DBusMessagePtr request(dbus_message_new_method_call(service, path, interface, method));
  if (!request) return DBusMessagePtr();
  // A call must not make the bus start a framework the user has quit.
  dbus_message_set_auto_start(request.get(), FALSE);
  for (const char* arg : args)
    dbus_message_append_args(request.get(), DBUS_TYPE_STRING, &arg, DBUS_TYPE_INVALID);
  DBusError e;
  dbus_error_init(&e);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, request.get(), timeoutMs, &e);
  dbus_error_free(&e);
  return DBusMessagePtr(reply);
}

bool DBusLink::isConnected() {
  if (!bus) return false;
  dbus_connection_read_write(bus, 0);
  return dbus_connection_get_is_connected(bus);
}

bool DBusLink::nameHasOwner(const char* name) {
  if (!bus) return false;
  DBusError e;
  dbus_error_init(&e);
  bool owned = dbus_bus_name_has_owner(bus, name, &e);
  dbus_error_free(&e);
  return owned;
}

bool stringArg(DBusMessage* message, std::string& value) {
  DBusMessageIter it;
  if (!message || !dbus_message_iter_init(message, &it) ||
      dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRING)
    return false;
  const char* text = nullptr;
  dbus_message_iter_get_basic(&it, &text);
  value = text ? text : "";
  return true;
}

bool intArg(DBusMessage* message, int& value) {
  DBusMessageIter it;
  if (!message || !dbus_message_iter_init(message, &it) ||
      dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_INT32)
    return false;
  dbus_int32_t number = 0;
  dbus_message_iter_get_basic(&it, &number);
  value = number;
  return true;
}

}  // namespace InputPilot
