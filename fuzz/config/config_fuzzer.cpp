// libFuzzer target: the input is a configuration file. Whatever loads is driven through a
// few key events, each followed by the display refresh of the main window.
#include <cstddef>
#include <cstdint>
#include <string>

#include <cstdlib>
#include <filesystem>

#include "config/configuration_loader.h"
#include "host/status_snapshot.h"
#include "items/holder.h"
#include "platform/recording_desktop.h"
#include "text/program_directory.h"

namespace {

struct KeyEvent {
  int code;
  int kind;
};

// Keys the seed configurations bind, both edges, plus codes the holder must refuse.
constexpr KeyEvent kEvents[] = {{0x41, Tsumiki::Down}, {0x41, Tsumiki::Up},   {0x1d, Tsumiki::Down},
                                {0x4a, Tsumiki::Both}, {0x20, Tsumiki::Down}, {0x20, Tsumiki::Up},
                                {0x00, Tsumiki::Both}, {0x12c, Tsumiki::Down}};

}  // namespace

// Relative "href" values resolve into an empty scratch folder: dictionaries find nothing to
// read there, and learning dictionaries saved at release land there too.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static char folder[] = "/tmp/tsumiki-config-fuzz-XXXXXX";
  if (!mkdtemp(folder)) return 0;
  Tsumiki::setProgramDirectory(folder);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Tsumiki::RecordingDesktop desktop;
  Tsumiki::ScopedDesktop installed(desktop);
  Tsumiki::TConfigurationLoad load = Tsumiki::loadConfigurationText(
      std::string(reinterpret_cast<const char*>(data), size), "fuzz.xml");
  if (!load.holder) {
    // A failed load must say why, in one line.
    if (load.error.empty() || load.error.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  Tsumiki::THolder& holder = *load.holder;
  Tsumiki::StatusSnapshot status;
  for (const KeyEvent& event : kEvents) {
    holder.handleKey(event.code, event.kind);
    // Both ways the front ends ask.
    status.take(holder, (event.code & 1) ? Tsumiki::StatusSnapshot::Guides::AsDisplayed
                                         : Tsumiki::StatusSnapshot::Guides::WithChoices);
    desktop.clear();
  }
  return 0;
}
