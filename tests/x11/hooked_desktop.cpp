#include "tests/x11/hooked_desktop.h"

#include <ostream>

namespace Tsumiki::Testing {

std::ostream& operator<<(std::ostream& out, const KeyMessage& message) {
  return out << "0x" << std::hex << message.vk << std::dec << (message.up ? " up" : " down");
}

void HookedDesktop::SetUp() {
  server = std::make_unique<XvfbServer>();
  server->exportDisplay();
  const std::string& name = server->displayName();
  receiver = std::make_unique<ReceiverClient>(name);
  receiver->focus();
  harness = std::make_unique<HarnessKeyboard>(name);
  desktop = std::make_unique<X11Desktop>(name);
  window = std::make_unique<MessageWindow>(name, GetUniqueMessage(),
                                           [this](const std::array<long, 5>& d) { record(d); });
}

void HookedDesktop::TearDown() {
  if (installed) UninstallHook();
  window.reset();
  desktop.reset();
  harness.reset();
  receiver.reset();
  server.reset();
}

void HookedDesktop::install() {
  ASSERT_TRUE(InstallHook(window->window())) << "InstallHook failed on " << server->displayName();
  installed = true;
}

void HookedDesktop::useLayout(const std::string& layout, const std::string& model) {
  ASSERT_TRUE(server->setLayout(layout, model)) << "setxkbmap " << layout << " failed";
  harness->reloadKeymap();
}

void HookedDesktop::record(const std::array<long, 5>& data) {
  std::lock_guard<std::mutex> order(takeOrder);
  bool stalled;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (data[0] & 0xFF) received.push_back({static_cast<int>(data[0] & 0xFF), data[1] != 0});
    stalled = !acknowledging;
    if (stalled) waiting.push_back(data);
  }
  arrived.notify_all();
  if (!stalled) take(data);
}

// As the program's handler: asks first, handles only what is its own.
void HookedDesktop::take(const std::array<long, 5>& data) {
  if (!KeywardenTakeKey(data[2])) return;
  KeyMessage message{static_cast<int>(data[0] & 0xFF), data[1] != 0};
  std::function<void(const KeyMessage&)> handler;
  {
    std::lock_guard<std::mutex> lock(mutex);
    handled.push_back(message);
    handler = onKey;
  }
  arrived.notify_all();
  if (handler) handler(message);
}

void HookedDesktop::setAcknowledging(bool on) {
  std::lock_guard<std::mutex> order(takeOrder);
  std::vector<std::array<long, 5>> late;
  {
    std::lock_guard<std::mutex> lock(mutex);
    acknowledging = on;
    if (on) late.swap(waiting);
  }
  for (const auto& data : late) take(data);
}

bool HookedDesktop::waitForMessages(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex);
  return arrived.wait_for(lock, timeout, [&] { return received.size() >= count; });
}

std::vector<KeyMessage> HookedDesktop::messages() {
  std::lock_guard<std::mutex> lock(mutex);
  return received;
}

std::vector<KeyMessage> HookedDesktop::handledMessages() {
  std::lock_guard<std::mutex> lock(mutex);
  return handled;
}

std::string HookedDesktop::textBeforeMarker() {
  const std::string marker = "\xE2\x96\xA0";  // ■ (0x81A1 in Shift_JIS)
  desktop->sendImeChars("\x81\xA1");
  std::string text;
  bool seen = waitUntil([&] {
    text = receiver->text();
    return text.size() >= marker.size() &&
           text.compare(text.size() - marker.size(), marker.size(), marker) == 0;
  });
  EXPECT_TRUE(seen) << "the marker never reached the receiver; it got \"" << text << "\"";
  receiver->clear();
  return seen ? text.substr(0, text.size() - marker.size()) : text;
}

}  // namespace Tsumiki::Testing
