// Who gets each key the low-level hook sees: the program (reported, stopped) or the
// applications (passed on, unreported). No Windows types, so it is tested on any host.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Keywarden {

// The VK the program is told: one code for both Shift, Control and Alt keys.
int reportedVk(int vk);

class KeyRouting {
 public:
  enum class Route { Pass, Report };

  // A key down when the hook starts: its press went to an application, so its release will.
  void downAtStart(int vk);
  // A press decides for the key (repeats and the release follow it): the program's while it
  // answers, else the applications'. A release nobody was seen pressing is passed on. The
  // tool's own keys and keys outside 1..254 never come here.
  Route route(int vk, bool up, bool programAnswers);
  // The report of a press could not be posted: the key is the applications' after all.
  void reportFailed(int vk, bool up);
  // Keys the program was told are down and not told released yet, in VK order.
  std::vector<int> programKeysDown() const;

 private:
  enum class Owner : std::uint8_t { None, Program, Applications };
  std::array<Owner, 256> owner{};
};

}  // namespace Keywarden
