// The desktop program. The options that need no desktop are done before the toolkit starts.
// GTK must talk to X11 (key entry is an X ClientMessage filter), so the backend is fixed
// before it starts.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "app/autostart.h"
#include "app/command_line.h"
#include "app/session_bus.h"
#include "app/toolkit_log.h"
#include "app/tsumiki_app.h"
#include "host/configuration_search.h"
#include "text/program_directory.h"

wxIMPLEMENT_APP_NO_MAIN(TsumikiApp);

int main(int argc, char** argv) {
  const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!line.error.empty()) {
    std::fprintf(stderr, "tsumikifude: %s (tsumikifude --help shows the options)\n",
                 line.error.c_str());
    return 2;
  }
  for (const std::string& warning : line.warnings)
    std::fprintf(stderr, "tsumikifude: %s\n", warning.c_str());
  switch (line.action) {
    case CommandLine::Action::Help:
      std::fputs(usageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::fputs(versionText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Autostart:
      try {
        const std::string program = Tsumiki::programDirectory() + "/tsumikifude";
        // The session starts the program elsewhere than here: the file by its full name.
        const std::string config =
            line.configPath.empty() ? "" : std::filesystem::absolute(line.configPath).string();
        const std::string done =
            setAutostart(line.autostart, Tsumiki::configurationHome(Tsumiki::homeDirectoryPath()),
                         program, config);
        std::printf("tsumikifude: %s\n", done.c_str());
        return 0;
      } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "tsumikifude: %s\n", error.what());
        return 1;
      }
    case CommandLine::Action::Run:
      break;
  }
  setConfigurationOverride(line.configPath);
  setenv("GDK_BACKEND", "x11", 1);
  keepOffAnAutolaunchedBus();
  routeGlibLog(toolkitDiagnosticsWanted());
  // A start-up that gives up ends with status 1 (wxEntry answers -1).
  const int status = wxEntry(argc, argv);
  return status < 0 ? 1 : status;
}
