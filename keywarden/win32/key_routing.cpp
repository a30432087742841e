#include "keywarden/win32/key_routing.h"

namespace Keywarden {
namespace {

constexpr int kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12;
constexpr int kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2, kVkRControl = 0xA3,
              kVkLMenu = 0xA4, kVkRMenu = 0xA5;

bool valid(int vk) { return vk > 0 && vk < 255; }

}  // namespace

int reportedVk(int vk) {
  switch (vk) {
    case kVkLShift:
    case kVkRShift:
      return kVkShift;
    case kVkLControl:
    case kVkRControl:
      return kVkControl;
    case kVkLMenu:
    case kVkRMenu:
      return kVkMenu;
    default:
      return vk;
  }
}

void KeyRouting::downAtStart(int vk) {
  if (valid(vk)) owner[vk] = Owner::Applications;
}

KeyRouting::Route KeyRouting::route(int vk, bool up, bool programAnswers) {
  if (!valid(vk)) return Route::Pass;
  Owner& current = owner[vk];
  if (up) {
    Owner was = current;
    current = Owner::None;
    return was == Owner::Program ? Route::Report : Route::Pass;
  }
  if (current == Owner::None) current = programAnswers ? Owner::Program : Owner::Applications;
  return current == Owner::Program ? Route::Report : Route::Pass;
}

void KeyRouting::reportFailed(int vk, bool up) {
  if (valid(vk) && !up) owner[vk] = Owner::Applications;
}

std::vector<int> KeyRouting::programKeysDown() const {
  std::vector<int> keys;
  for (int vk = 1; vk < 255; ++vk) {
    if (owner[vk] == Owner::Program) keys.push_back(vk);
  }
  return keys;
}

}  // namespace Keywarden
