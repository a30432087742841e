#include "app/autostart.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// One argument of an Exec line: quoted when it holds anything but plain path characters, then
// escaped as the string value the whole line is.
std::string execArgument(const std::string& text) {
  bool plain = !text.empty();
  for (unsigned char c : text)
    plain = plain && (std::isalnum(c) || std::strchr("/._+-,:@", c) != nullptr || c >= 0x80);
  if (plain) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';  // no field code
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value += c;
    }
  }
  return value;
}

[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw std::runtime_error(path + ": " + what + ": " + std::strerror(errno));
}

}  // namespace

std::string autostartEntryPath(const std::string& configHome) {
  return configHome + "/autostart/tsumikifude.desktop";
}

std::string autostartEntry(const std::string& program, const std::string& configPath) {
  std::string exec = execArgument(program);
  if (!configPath.empty()) exec += " --config " + execArgument(configPath);
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=TsumikiFude\n"
         "Comment=Japanese input, started with the session\n"
         "Exec=" +
         exec +
         "\n"
         "Icon=tsumikifude\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

std::string setAutostart(bool on, const std::string& configHome, const std::string& program,
                         const std::string& configPath) {
  const std::string path = autostartEntryPath(configHome);
  if (!on) {
    if (std::remove(path.c_str()) == 0) return "removed " + path + ": no start with the session";
    if (errno == ENOENT) return path + " was not there: the session does not start the program";
    fail(path, "cannot be removed");
  }
  std::error_code error;
  std::filesystem::create_directories(configHome + "/autostart", error);
  if (error) {
    errno = error.value();
    fail(configHome + "/autostart", "cannot be created");
  }
  // A whole file or the old one: written beside, then renamed over it.
  const std::string temporary = path + ".new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) fail(temporary, "cannot be written");
    file << autostartEntry(program, configPath);
    file.close();
    if (!file) fail(temporary, "cannot be written");
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int reason = errno;
    std::remove(temporary.c_str());
    errno = reason;
    fail(path, "cannot be written");
  }
  return "wrote " + path + ": the session starts " + program + " from now on";
}
