/*
 * Turns one-line text requests into calls on the test desktop and its open field, and returns a
 * one-line answer. handle() splits off the verb at the first space, then serves the requests that
 * need only the desktop, and after them those that use the field. At most one field is held, and
 * it lasts across requests until the next "field" request or closeField().
 */
#include "tests/fcitx5/harness/session_control.h"

#include <sys/wait.h>

#include <stdexcept>

namespace Tsumiki::Fcitx5Testing {
namespace {

// MS and the rest of "MS REST".
std::pair<std::chrono::milliseconds, std::string> timeAndText(const std::string& args) {
  // "500 a b" gives 500 ms and "a b". With "500" alone the text is empty, so a wait-text then
  // waits for an empty field.
  std::size_t space = args.find(' ');
  long ms = std::stol(args.substr(0, space));
  if (ms < 0) throw std::invalid_argument("negative time");
  return {std::chrono::milliseconds(ms), space == std::string::npos ? "" : args.substr(space + 1)};
}

}  // namespace

// The backslash is escaped as well as the newline, so that a reader can tell a real newline from a
// backslash followed by n.
std::string escapeValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string SessionControl::handle(const std::string& request) {
  std::size_t space = request.find(' ');
  std::string verb = request.substr(0, space);
  std::string args = space == std::string::npos ? "" : request.substr(space + 1);
  // A bad number makes stol or stoi throw one of the two types caught below and becomes an error
  // answer. Unavailable is a runtime_error, so it passes through to the caller.
  try {
    if (verb == "key") return "ok " + std::to_string(desktop.keyboard().send(args));
    if (verb == "field") {
      // The assignment alone would destroy the old field only after the new one had opened, but
      // openField() needs it closed first.
      field.reset();
      field = desktop.openField(args);
      return "ok";
    }
    if (verb == "im") return "ok " + desktop.currentInputMethod();
    if (verb == "fcitx5-stop") {
      auto status = desktop.stopFcitx5(args.empty() ? SIGTERM : std::stoi(args));
      return "ok " + (status ? std::to_string(*status) : std::string("gone"));
    }
    if (verb == "fcitx5-start") {
      desktop.startFcitx5();
      return "ok";
    }
    // Requests that must work without a field belong above this check, and those below may use the
    // pointer freely.
    if (!field) return "error no field is open (field KIND first)";
    if (verb == "text") return "ok " + escapeValue(field->text());
    if (verb == "clear") return field->clear() ? "ok" : "error the field did not clear";
    if (verb == "wait-text") {
      auto [timeout, text] = timeAndText(args);
      return field->waitForText(text, timeout) ? "ok" : "fail " + escapeValue(field->text());
    }
    if (verb == "wait-preedit") {
      auto [timeout, text] = timeAndText(args);
      return field->waitForPreedit(text, timeout) ? "ok" : "fail";
    }
    if (verb == "settle") {
      auto quiet = timeAndText(args).first;
      // With "settle 100", event counts of 3, 5 and 5 end the wait after two sleeps. A field that
      // never goes quiet is given up after about 2000 ms, still with ok.
      auto deadline = std::chrono::steady_clock::now() + quiet * 20;
      std::size_t seen = field->events().size();
      while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(quiet);
        std::size_t now = field->events().size();
        if (now == seen) break;
        seen = now;
      }
      return "ok " + escapeValue(field->text());
    }
    if (verb == "preedits") {
      std::string out;
      for (const auto& event : field->events())
        if (event.kind == "preedit" && !event.value.empty())
          out += (out.empty() ? "" : "\t") + escapeValue(event.value);
      return "ok " + out;
    }
    return "error unknown request \"" + verb + "\"";
  } catch (const std::invalid_argument& e) {
    return std::string("error ") + e.what();
  } catch (const std::out_of_range& e) {
    return std::string("error ") + e.what();
  }
}

}  // namespace Tsumiki::Fcitx5Testing
