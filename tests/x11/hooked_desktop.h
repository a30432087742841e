// A private X server with a receiving client that has the focus, a harness keyboard, the x11
// backend, and a window that records Keywarden's key messages and takes them as the program
// does (or, stalled, lets them wait).
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "keywarden/keywarden.h"
#include "platform/x11/x11_desktop.h"
#include "tests/support/x11_testing.h"

namespace Tsumiki::Testing {

struct KeyMessage {
  int vk;
  bool up;
  bool operator==(const KeyMessage& other) const { return vk == other.vk && up == other.up; }
};
std::ostream& operator<<(std::ostream& out, const KeyMessage& message);

class HookedDesktop : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Installs Keywarden on the message window; asserts it worked.
  void install();
  // Switches the layout of every keyboard and lets the harness follow.
  void useLayout(const std::string& layout, const std::string& model);
  // Waits until `count` key messages have arrived.
  bool waitForMessages(size_t count, std::chrono::milliseconds timeout = 5s);
  // Every key message that arrived (probes left out), in order; and those the window took and
  // handled.
  std::vector<KeyMessage> messages();
  std::vector<KeyMessage> handledMessages();
  // The tool types a marker and waits for it: whatever reached the receiver before it, from
  // any device, is in text() then. Returns the text before the marker.
  std::string textBeforeMarker();

  // Key messages are taken and handled as they come while this is true; false stalls the
  // handler: messages wait, and are taken (or refused) in order when it is set again.
  void setAcknowledging(bool on);
  // Called on the message window's thread for each key message handled.
  std::function<void(const KeyMessage&)> onKey;

  std::unique_ptr<XvfbServer> server;
  std::unique_ptr<ReceiverClient> receiver;
  std::unique_ptr<HarnessKeyboard> harness;
  std::unique_ptr<X11Desktop> desktop;
  std::unique_ptr<MessageWindow> window;
  bool installed = false;

 private:
  void record(const std::array<long, 5>& data);
  void take(const std::array<long, 5>& data);

  std::mutex takeOrder;  // messages are taken in arrival order, as a window's thread does
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<KeyMessage> received;
  std::vector<KeyMessage> handled;
  std::vector<std::array<long, 5>> waiting;
  bool acknowledging = true;
};

}  // namespace Tsumiki::Testing
