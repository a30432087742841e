/*
 * Writes a bus configuration into the caller's folder, starts dbus-daemon on it as a ChildProcess
 * and waits for the address it prints. The daemon lives as long as this object, whose destruction
 * stops it.
 */
#include "tests/support/dbus_session.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Tsumiki::Testing {

DbusSession::DbusSession(const DbusSessionOptions& options) {
  namespace fs = std::filesystem;
  std::string serviceFolders;
  if (!options.services.empty()) {
    const std::string folder = options.folder + "/dbus-services";
    fs::create_directories(folder);
    for (const std::string& name : options.services) {
      const std::string file = name + ".service";
      std::error_code error;
      // Only the named service files are copied, so the bus can start nothing else from the system
      // folder. The error_code form lets a failure be reported with the service's name.
      fs::copy_file("/usr/share/dbus-1/services/" + file, folder + "/" + file,
                    fs::copy_options::overwrite_existing, error);
      if (error)
        throw std::runtime_error("dbus-daemon: no service " + name + " (" + error.message() + ")");
    }
    serviceFolders = "  <servicedir>" + folder + "</servicedir>\n";
  }
  const std::string config = options.folder + "/bus.conf";
  // The temporary stream is closed at the end of this statement, so the configuration is complete
  // on disk before the daemon reads it.
  std::ofstream(config)
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n  <type>session</type>\n  <listen>unix:dir="
      << options.folder << "</listen>\n  <auth>EXTERNAL</auth>\n"
      << serviceFolders
      << "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
  const std::string log = options.folder + "/dbus.log";
  LaunchOptions launch;
  // --nofork keeps the daemon our direct child, so pid() and stopping it reach the right process.
  // The address goes to descriptor 1, which is the pipe.
  launch.argv = {"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile",
                 "--print-address=1"};
  launch.environment = options.environment;
  launch.log = log;
  launch.pipeStdout = true;
  daemon = std::make_unique<ChildProcess>(launch);
  std::string buffer;
  auto address = readLine(daemon->stdoutFd(), buffer, options.timeout);
  // `daemon` is already a complete member, so throwing here still stops the process.
  if (!address || address->empty())
    throw std::runtime_error("dbus-daemon gave no address (" + logTail(log) + ")");
  busAddress = *address;
}

}  // namespace Tsumiki::Testing
