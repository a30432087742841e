/*
 * Runs a field program as a child process and turns the report lines on its stdout into state that
 * tests can wait on. One reader thread parses the lines, updates the latest text, preedit and
 * window id, appends to the history and wakes the waiters. The public methods read that state
 * under the same mutex. The waits also wake when the output ends, so a field that dies does not
 * cost the full timeout.
 */
#include "tests/fcitx5/harness/field.h"

#include <unistd.h>

namespace Tsumiki::Fcitx5Testing {
namespace {

// Undoes escapeValue() in one left-to-right pass, so the four characters a\\n give a, a backslash
// and n, not a newline. A lone backslash at the end is kept.
std::string unescape(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      ++i;
      out += value[i] == 'n' ? '\n' : value[i];
    } else {
      out += value[i];
    }
  }
  return out;
}

}  // namespace

// The reader is the last member declared in the class, so its thread starts only once everything
// read() uses has been built.
Field::Field(const std::string& kind, const LaunchOptions& launch)
    : fieldKind(kind),
      process(launch),
      log(launch.log, std::ios::app),
      reader([this] { read(); }) {}

Field::~Field() {
  // Ending the process first brings its stdout to an end, which gets read() out of a readLine()
  // that may wait up to 24 hours. Joining first could hang.
  process.stop();
  if (reader.joinable()) reader.join();
}

void Field::read() {
  std::string buffer;
  int fd = process.stdoutFd();
  while (auto line = readLine(fd, buffer, std::chrono::hours(24))) {
    // The reports go to the field's log too, beside what the toolkit said.
    if (log) log << *line << std::endl;
    // KIND NS VALUE
    auto first = line->find(' ');
    auto second = first == std::string::npos ? first : line->find(' ', first + 1);
    if (first == std::string::npos) continue;
    FieldEvent event;
    event.kind = line->substr(0, first);
    try {
      // For "text 123 ab", first is 4 and second is 8, so the time is the 3 characters from index
      // 5. With no value, second is npos and the oversized length takes the rest of the line.
      event.at = std::stoll(line->substr(first + 1, second - first - 1));
    } catch (const std::exception&) {
      continue;  // not a report (a library's message on stdout)
    }
    event.value = second == std::string::npos ? "" : unescape(line->substr(second + 1));
    std::lock_guard<std::mutex> lock(mutex);
    if (event.kind == "text") currentText = event.value;
    if (event.kind == "preedit") currentPreedit = event.value;
    if (event.kind == "ready") window = std::stoul(event.value, nullptr, 16);
    history.push_back(std::move(event));
    changed.notify_all();
  }
  std::lock_guard<std::mutex> lock(mutex);
  ended = true;
  changed.notify_all();
}

std::string Field::text() const {
  std::lock_guard<std::mutex> lock(mutex);
  return currentText;
}

std::string Field::preedit() const {
  std::lock_guard<std::mutex> lock(mutex);
  return currentPreedit;
}

std::vector<FieldEvent> Field::events() const {
  std::lock_guard<std::mutex> lock(mutex);
  return history;
}

bool Field::waitForText(const std::string& text, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex);
  // The wait also succeeds when the field ends, so the text is compared again to tell a match from
  // a dead field.
  return changed.wait_for(lock, timeout, [&] { return currentText == text || ended; }) &&
         currentText == text;
}

bool Field::waitForPreedit(const std::string& preedit, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex);
  auto seen = [&] {
    // Searches the history, not currentPreedit, so a preedit already replaced when this thread
    // wakes still counts.
    for (const auto& event : history)
      if (event.kind == "preedit" && event.value == preedit) return true;
    return false;
  };
  return changed.wait_for(lock, timeout, [&] { return seen() || ended; }) && seen();
}

bool Field::waitForPreeditNow(const std::string& preedit, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex);
  return changed.wait_for(lock, timeout, [&] { return currentPreedit == preedit || ended; }) &&
         currentPreedit == preedit;
}

std::optional<std::int64_t> Field::waitForTextChange(std::int64_t sinceNs,
                                                     std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex);
  std::optional<std::int64_t> at;
  auto found = [&] {
    for (const auto& event : history)
      if (event.kind == "text" && event.at >= sinceNs) {
        at = event.at;
        return true;
      }
    return ended;
  };
  changed.wait_for(lock, timeout, found);
  return at;
}

bool Field::clear(std::chrono::milliseconds timeout) {
  const char command[] = "clear\n";
  if (process.stdinFd() < 0 || write(process.stdinFd(), command, sizeof command - 1) < 0)
    return false;
  if (!text().empty() && !waitForText("", timeout)) return false;
  // Locked only here, because text() and waitForText() take this same non-recursive mutex
  // themselves.
  std::lock_guard<std::mutex> lock(mutex);
  history.clear();
  currentPreedit.clear();
  return true;
}

std::optional<unsigned long> Field::waitShown(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait_for(lock, timeout, [&] { return window.has_value() || ended; });
  return window;
}

}  // namespace Tsumiki::Fcitx5Testing
