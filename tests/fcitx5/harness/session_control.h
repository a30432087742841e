// The requests a shell script sends to a running test desktop (tsumiki-fcitx5-session), one
// a line, each answered by one line: "ok[ VALUE]", "fail[ VALUE]" (a wait that ran out) or
// "error REASON" (a request that could not be done). Values escape newline and backslash as
// \n and \\.
//
//   key COMMAND            a test keyboard command (key_commands.h); ok NS
//   field KIND             closes the open field and opens one of KIND (field.sh); ok
//   text                   ok TEXT of the field now
//   wait-text MS TEXT      ok once the text is TEXT, fail TEXT-NOW after MS milliseconds
//   wait-preedit MS TEXT   ok once the preedit was TEXT since the last clear, else fail
//   settle MS              waits until the field has reported nothing for MS (at most 20 MS
//                          in all); ok TEXT
//   preedits               ok the preedits seen since the last clear, tab-separated
//   clear                  empties the field; ok
//   im                     ok the current input method's name
//   fcitx5-stop [SIGNAL]   ends fcitx5 (SIGTERM unless a number is given); ok WAIT-STATUS
//   fcitx5-start           starts it again with fresh configuration; ok
#pragma once

#include <memory>
#include <string>

#include "tests/fcitx5/harness/desktop.h"

namespace Tsumiki::Fcitx5Testing {

class SessionControl {
 public:
  explicit SessionControl(Fcitx5Desktop& desktop) : desktop(desktop) {}
  // One request line in, one answer line out (without the newline).
  std::string handle(const std::string& request);
  void closeField() { field.reset(); }

 private:
  Fcitx5Desktop& desktop;
  std::unique_ptr<Field> field;
};

std::string escapeValue(const std::string& value);

}  // namespace Tsumiki::Fcitx5Testing
