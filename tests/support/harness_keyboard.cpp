/*
 * Injects key events through a master device pair of its own, leaving the core keyboard's devices
 * alone. The constructor adds the pair, makes it this connection's client pointer, then reads the
 * keycodes and copies the focus. Both are snapshots: reloadKeymap() has to run again after a
 * keymap change, and followCoreFocus() after the focus moves. press(), release() and tap() all go
 * through fake(), and the destructor removes the pair.
 */
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

#include "platform/x11/keymap.h"
#include "tests/support/desktop_unavailable.h"
#include "tests/support/x11_testing.h"

namespace Tsumiki::Testing {
namespace {

// Together with the pid this keeps device names distinct, both between processes and between
// keyboards within one process.
std::atomic<int> harnessCount{0};

int findDevice(Display* display, const std::string& name) {
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  // 0 can stand for "not found" because XInput reserves it for XIAllDevices.
  int id = 0;
  for (int i = 0; i < count && !id; ++i) {
    if (name == devices[i].name) id = devices[i].deviceid;
  }
  XIFreeDeviceInfo(devices);
  return id;
}

}  // namespace

HarnessKeyboard::HarnessKeyboard(const std::string& displayName) : displayName(displayName) {
  display = XOpenDisplay(displayName.c_str());
  if (!display) throw std::runtime_error("harness: cannot open display " + displayName);
  std::string master =
      "tsumiki-harness-" + std::to_string(getpid()) + "-" + std::to_string(harnessCount++);
  XIAddMasterInfo add{};
  add.type = XIAddMaster;
  add.name = const_cast<char*>(master.c_str());
  add.send_core = True;
  add.enable = True;
  XIChangeHierarchy(display, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1);
  XSync(display, False);
  // One added master shows up as several devices with names derived from its own; all three ids
  // are needed, so the lookup repeats until each is there.
  waitUntil([&] {
    pointerId = findDevice(display, master + " pointer");
    keyboardId = findDevice(display, master + " keyboard");
    xtestId = findDevice(display, master + " XTEST keyboard");
    return pointerId && keyboardId && xtestId;
  });
  if (!pointerId || !keyboardId || !xtestId) {
    XCloseDisplay(display);
    desktopUnavailable("harness: the master device " + master + " did not appear");
  }
  // XTest injects through the XTEST devices of the client pointer's master.
  XISetClientPointer(display, None, pointerId);
  XSync(display, False);
  reloadKeymap();
  followCoreFocus();
}

HarnessKeyboard::~HarnessKeyboard() {
  XIRemoveMasterInfo remove{};
  remove.type = XIRemoveMaster;
  remove.deviceid = pointerId;
  remove.return_mode = XIFloating;
  XIChangeHierarchy(display, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&remove), 1);
  // Waits until the server has handled the removal, so the devices are gone before the connection
  // closes.
  XSync(display, False);
  XCloseDisplay(display);
}

void HarnessKeyboard::followCoreFocus() {
  // The core keyboard is the first master keyboard; core requests on this connection would
  // answer for the harness master instead, since it is the client pointer.
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllMasterDevices, &count);
  int core = 0;
  for (int i = 0; i < count && !core; ++i) {
    if (devices[i].use == XIMasterKeyboard && devices[i].deviceid != keyboardId) {
      core = devices[i].deviceid;
    }
  }
  XIFreeDeviceInfo(devices);
  Window focus = None;
  // Each master keyboard has a focus of its own, so without this copy the harness keys could go to
  // a different window than the core keyboard's.
  XIGetFocus(display, core, &focus);
  XISetFocus(display, keyboardId, focus, CurrentTime);
  XSync(display, False);
}

void HarnessKeyboard::reloadKeymap() {
  // Read through a connection whose client pointer is still the core one, so the keycodes
  // are those of the core keyboard's mapping.
  Display* plain = XOpenDisplay(displayName.c_str());
  if (!plain) throw std::runtime_error("harness: cannot open display " + displayName);
  Keymap keymap;
  keymap.load(plain);
  XCloseDisplay(plain);
  // An entry of 0 means that no key produces this VK; fake() then throws instead of sending a
  // wrong key.
  for (int vk = 0; vk < 256; ++vk) keycodeOfVk[vk] = keymap.keycodeForVk(vk);
}

void HarnessKeyboard::fake(int vk, bool down) {
  unsigned char code = vk > 0 && vk < 256 ? keycodeOfVk[vk] : 0;
  if (!code) throw std::runtime_error("harness: no key for VK " + std::to_string(vk));
  XTestFakeKeyEvent(display, code, down, CurrentTime);
  // Without the flush the event could sit in Xlib's output buffer. This does not wait for the
  // server to process it.
  XFlush(display);
}

void HarnessKeyboard::press(int vk) { fake(vk, true); }
void HarnessKeyboard::release(int vk) { fake(vk, false); }
void HarnessKeyboard::tap(int vk) {
  fake(vk, true);
  fake(vk, false);
}

}  // namespace Tsumiki::Testing
