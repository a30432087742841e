#include "items/key_sending.h"

#include "platform/desktop.h"

namespace Tsumiki {

void sendKey(int vk, bool up) { currentDesktop().sendKey(vk & 0xFF, up); }

bool isKeyReleased(int vk) { return currentDesktop().isKeyReleased(vk); }

}  // namespace Tsumiki
