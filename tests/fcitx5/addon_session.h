// A private desktop with fcitx5 running the addon from the build tree: the framework
// session of the IME tests, with a test configuration and dictionary in its home.
#pragma once

#include <memory>
#include <string>

#include "tests/inputpilot/framework_session.h"

namespace Tsumiki::Testing {

using InputPilot::Testing::FrameworkSession;

// The test configuration (UTF-8): F2 switches between "normal" (every key passes through)
// and "kana" (K, N, J, A add か, ん, じ, あ; with Control held keys pass through; Space types
// the first candidate, 2 the second, Return the reading as typed; Q sends Z).
std::string kanaConfiguration(const std::string& home);

// Starts the desktop with `configuration` (UTF-8, "" for none) as ~/.tsumikifude and the
// dictionary かんじ /漢字/幹事/ beside it. `imModule` is GTK's ("fcitx" or "xim"). A desktop
// that does not come up ends the test process with status 75; a missing package skips.
std::unique_ptr<FrameworkSession> startAddonSession(
    const std::function<std::string(const std::string& home)>& configuration,
    const std::string& imModule = "fcitx");

// The field's whole text as its last "text" line says; "" before any.
std::string fieldText(const FrameworkSession& session);
bool waitForFieldText(const FrameworkSession& session, const std::string& text);
// True when some line the field wrote is `line`.
bool sawLine(const FrameworkSession& session, const std::string& line);
// The text of a file (all of it; "" when missing).
std::string fileText(const std::string& path);
// Taps the key of each keysym in turn.
void tap(FrameworkSession& session, std::initializer_list<unsigned long> keysyms);

}  // namespace Tsumiki::Testing
