// Whether the TsumikiFude addon runs inside a fcitx5 of this session: the X11 program and the
// addon must not run side by side (both would handle every key).
#pragma once

#include <string>

namespace Fcitx5AddonProbe {

// Asks the fcitx5 of the session bus, as fcitx5's own tools do (its controller's GetAddons),
// whether the addon "tsumikifude" is enabled there; waits at most `timeoutMilliseconds` for
// the answer. Starts nothing: without a session bus (none named in DBUS_SESSION_BUS_ADDRESS,
// no $XDG_RUNTIME_DIR/bus) no bus is launched, and a fcitx5 that is not running is not
// activated. False when it cannot tell.
bool addonRunsInFcitx5(int timeoutMilliseconds = 1000);

// What the X11 program says when it does, in one line: what is wrong and what to do.
std::string sideBySideMessage();

}  // namespace Fcitx5AddonProbe
