#include "inputpilot/ibus_backend.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace InputPilot {
namespace {

const char kService[] = "org.freedesktop.IBus";
const char kPath[] = "/org/freedesktop/IBus";
const char kInterface[] = "org.freedesktop.IBus";

// Japanese engines in the order they are preferred.
const char* const kJapaneseEngines[] = {"anthy", "mozc-jp", "kkc", "skk"};

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The engine name inside an IBusEngineDesc variant: ("IBusEngineDesc", a{sv}, name, ...).
std::string engineNameInDesc(DBusMessageIter* variant) {
  DBusMessageIter desc, field;
  if (dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_VARIANT) return "";
  dbus_message_iter_recurse(variant, &desc);
  if (dbus_message_iter_get_arg_type(&desc) != DBUS_TYPE_STRUCT) return "";
  dbus_message_iter_recurse(&desc, &field);
  for (int skip = 0; skip < 2; ++skip)
    if (!dbus_message_iter_next(&field)) return "";
  if (dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_STRING) return "";
  const char* name = nullptr;
  dbus_message_iter_get_basic(&field, &name);
  return name ? name : "";
}

}  // namespace

std::string IbusBackend::addressFile(const std::string& configHome, const std::string& machineId,
                                     const std::string& display) {
  std::size_t colon = display.rfind(':');
  if (colon == std::string::npos || machineId.empty()) return "";
  std::string host = display.substr(0, colon);
  std::string number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return "";
  if (host.empty()) host = "unix";
  return configHome + "/ibus/bus/" + machineId + "-" + host + "-" + number;
}

std::string IbusBackend::addressFromFile(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (line.compare(0, 13, "IBUS_ADDRESS=") == 0) return line.substr(13);
  return "";
}

bool IbusBackend::connect(std::string& why) {
  std::string address;
  if (const char* set = std::getenv("IBUS_ADDRESS"); set && *set) address = set;
  if (address.empty()) {
    const char* home = std::getenv("HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string config =
        configHome && *configHome ? configHome : std::string(home ? home : "") + "/.config";
    std::string machineId = firstLine(readFile("/etc/machine-id"));
    if (machineId.empty()) machineId = firstLine(readFile("/var/lib/dbus/machine-id"));
    const char* display = std::getenv("DISPLAY");
    std::string file = addressFile(config, machineId, display ? display : "");
    address = file.empty() ? "" : addressFromFile(readFile(file));
    if (address.empty()) {
      why = "no IBus daemon (no address in " + (file.empty() ? config + "/ibus/bus" : file) + ")";
      return false;
    }
  }
  if (!link.openAddress(address, why)) {
    why = "no IBus daemon: " + why;
    return false;
  }
  // The Japanese engine is looked up now, so that a daemon without one is not taken.
  if (japaneseEngine().empty()) {
    why = "IBus has no Japanese engine (anthy, mozc-jp, kkc or skk)";
    return false;
  }
  std::string current = globalEngine();
  if (current.compare(0, 4, "xkb:") == 0) keyboard = current;
  return true;
}

std::string IbusBackend::globalEngine() {
  DBusMessagePtr reply = link.call(kService, kPath, "org.freedesktop.DBus.Properties", "Get",
                                   {kInterface, "GlobalEngine"});
  DBusMessageIter it;
  if (!reply || !dbus_message_iter_init(reply.get(), &it)) return "";
  // Get answers a variant holding the engine description's variant.
  if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_VARIANT) return "";
  DBusMessageIter inner;
  dbus_message_iter_recurse(&it, &inner);
  return engineNameInDesc(&inner);
}

std::string IbusBackend::japaneseEngine() {
  if (!japanese.empty()) return japanese;
  for (const char* engine : kJapaneseEngines) {
    DBusMessagePtr request(
        dbus_message_new_method_call(kService, kPath, kInterface, "GetEnginesByNames"));
    const char* names[] = {engine};
    const char** list = names;
    dbus_message_append_args(request.get(), DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &list, 1,
                             DBUS_TYPE_INVALID);
    DBusError e;
    dbus_error_init(&e);
    DBusMessagePtr reply(
        dbus_connection_send_with_reply_and_block(link.connection(), request.get(), 1000, &e));
    dbus_error_free(&e);
    DBusMessageIter it, engines;
    if (!reply || !dbus_message_iter_init(reply.get(), &it) ||
        dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY)
      continue;
    dbus_message_iter_recurse(&it, &engines);
    if (engineNameInDesc(&engines) == engine) return japanese = engine;
  }
  return "";
}

void IbusBackend::setOpen(bool open) {
  if (open) {
    std::string current = globalEngine();
    if (current.compare(0, 4, "xkb:") == 0) keyboard = current;  // the layout to go back to
  }
  std::string engine = open ? japaneseEngine() : keyboard;
  if (!engine.empty()) link.call(kService, kPath, kInterface, "SetGlobalEngine", {engine.c_str()});
}

bool IbusBackend::isComposing() {
  std::string current = globalEngine();
  return !current.empty() && current.compare(0, 4, "xkb:") != 0;
}

}  // namespace InputPilot
