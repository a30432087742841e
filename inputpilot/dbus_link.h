// A small synchronous wrapper of a private libdbus connection.
#pragma once

#include <dbus/dbus.h>

#include <string>

namespace InputPilot {

// Owns a reply or signal message.
class DBusMessagePtr {
 public:
  explicit DBusMessagePtr(DBusMessage* message = nullptr) : message(message) {}
  ~DBusMessagePtr() {
    if (message) dbus_message_unref(message);
  }
  DBusMessagePtr(DBusMessagePtr&& other) noexcept : message(other.message) {
    other.message = nullptr;
  }
  DBusMessagePtr& operator=(DBusMessagePtr&& other) noexcept;
  DBusMessage* get() const { return message; }
  explicit operator bool() const { return message != nullptr; }

 private:
  DBusMessage* message;
};

class DBusLink {
 public:
  DBusLink() = default;
  ~DBusLink();
  DBusLink(const DBusLink&) = delete;
  DBusLink& operator=(const DBusLink&) = delete;

  // The session bus (never started on demand), or a bus at `address` (registered with
  // Hello, within about a second even when its daemon is stopped); false with the reason.
  bool openSession(std::string& error);
  bool openAddress(const std::string& address, std::string& error);
  DBusConnection* connection() const { return bus; }
  // Reads what is pending without waiting; false once the peer has gone.
  bool isConnected();

  // Calls a method whose arguments are the strings in `args` (may be none); the reply, or
  // nothing on error or after `timeoutMs`. Never has the bus start a service that is not
  // running.
  DBusMessagePtr call(const char* service, const char* path, const char* interface,
                      const char* method, std::initializer_list<const char*> args = {},
                      int timeoutMs = 1000);
  bool nameHasOwner(const char* name);

 private:
  DBusConnection* bus = nullptr;
};

// The first argument of `message` when it is a string (or an int32, for intArg).
bool stringArg(DBusMessage* message, std::string& value);
bool intArg(DBusMessage* message, int& value);

}  // namespace InputPilot
