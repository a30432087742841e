#include "items/send_key.h"

#include "items/holder.h"
#include "items/key_sending.h"
#include "items/text_rules.h"

namespace Tsumiki {
namespace {

constexpr int kModifierCodes[4] = {0x10, 0x11, 0x12, 0x15};  // Shift, Control, Alt, Kana

}  // namespace

void TSendKey::setAttribute(std::string name, std::string value) {
  name = toLowerAscii(name);
  const std::string original = value;
  value = toLowerAscii(value);
  if (name == "code") {
    if (auto number = readHex(value); number && *number >= 1 && *number <= 255) code = *number;
  } else if (name == "iskeyup") {
    isKeyUp = value == "true" ? Release : Press;
  } else if (name == "shift" || name == "ctrl" || name == "alt" || name == "kana") {
    int& mode = name == "shift" ? shift : name == "ctrl" ? ctrl : name == "alt" ? alt : kana;
    mode = value == "forceup" ? ForceUp : ForceDown;
  } else if (name == "guideword") {
    guideWord = original;
  } else if (name == "fontcolor") {
    if (auto number = readHex(value)) fontColor = *number;
  }
}

bool TSendKey::execute() {
  const int vk = code == CurrentKey ? currentKeyCode() : code;
  const int modes[4] = {shift, ctrl, alt, kana};
  // Only a forced modifier needs its state: asking the desktop may wait on it.
  bool wasUp[4] = {true, true, true, true};
  for (int i = 0; i < 4; ++i) {
    if (modes[i] != Leave) wasUp[i] = isKeyReleased(kModifierCodes[i]);
  }

  bool changed[4] = {false, false, false, false};
  for (int i = 0; i < 4; ++i) {
    if (modes[i] == ForceUp && !wasUp[i]) {
      sendKey(kModifierCodes[i], true);
      changed[i] = true;
    } else if (modes[i] == ForceDown && wasUp[i]) {
      sendKey(kModifierCodes[i], false);
      changed[i] = true;
    }
  }

  switch (isKeyUp) {
    case PressAndRelease:
      sendKey(vk, false);
      sendKey(vk, true);
      break;
    case Release:
      sendKey(vk, true);
      break;
    default:
      sendKey(vk, false);
      if (currentKeyKind() == Up) {
        sendKey(vk, true);
      } else if (auto root = lockHolder()) {
        root->holdKey(currentKeyCode(), vk);
      }
      break;
  }

  for (int i = 3; i >= 0; --i) {
    if (changed[i]) sendKey(kModifierCodes[i], wasUp[i]);
  }
  return true;
}

}  // namespace Tsumiki
