// Key-sending primitives, shared by "sendkey" and the holder's release of held keys.
#pragma once

namespace Tsumiki {

// One synthesised keystroke of virtual key `vk` through the current desktop backend.
void sendKey(int vk, bool up);
// True when `vk` is not down in the keyboard state of the desktop backend.
bool isKeyReleased(int vk);

}  // namespace Tsumiki
