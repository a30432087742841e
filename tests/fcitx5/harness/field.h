// A receiving field: a GTK3 or Qt5 window with one text entry (field.sh), run in a desktop,
// reporting every change of its text and of the preedit it is shown, each with the
// CLOCK_MONOTONIC time it saw it (field_protocol.py). Thread-safe readers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace Tsumiki::Fcitx5Testing {

using namespace std::chrono_literals;
using Testing::ChildProcess;
using Testing::LaunchOptions;
using Testing::readLine;

struct FieldEvent {
  std::string kind;  // "ready", "focus", "text" or "preedit"
  std::int64_t at = 0;
  std::string value;
};

class Field {
 public:
  Field(const std::string& kind, const LaunchOptions& launch);
  ~Field();
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  const std::string& kind() const { return fieldKind; }
  bool running() { return process.running(); }
  pid_t pid() const { return process.pid(); }

  std::string text() const;
  std::string preedit() const;
  // Every event since the start or the last clear().
  std::vector<FieldEvent> events() const;
  // Whether the text is `text` within `timeout` (at once if it is now).
  bool waitForText(const std::string& text, std::chrono::milliseconds timeout = 5s) const;
  // Whether the preedit was `preedit` at some moment since the last clear(), within `timeout`.
  bool waitForPreedit(const std::string& preedit, std::chrono::milliseconds timeout = 5s) const;
  // Whether the preedit shown now is `preedit` within `timeout` ("" once it is cleared).
  bool waitForPreeditNow(const std::string& preedit, std::chrono::milliseconds timeout = 5s) const;
  // The time of the first text change seen at or after `sinceNs`, within `timeout`.
  std::optional<std::int64_t> waitForTextChange(std::int64_t sinceNs,
                                                std::chrono::milliseconds timeout = 5s) const;
  // Empties the field, waits until it reports so, and forgets the events so far.
  bool clear(std::chrono::milliseconds timeout = 5s);

  // The X window id it reported (0 on Wayland), once it is shown.
  std::optional<unsigned long> waitShown(std::chrono::milliseconds timeout);

 private:
  void read();

  std::string fieldKind;
  ChildProcess process;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<FieldEvent> history;
  std::string currentText, currentPreedit;
  std::optional<unsigned long> window;
  bool ended = false;
  std::ofstream log;
  std::thread reader;
};

}  // namespace Tsumiki::Fcitx5Testing
