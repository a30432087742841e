// Without a session bus to be found, the toolkit's D-Bus users (the accessibility bridge, an
// input method module, GIO) would each have dbus-launch start a bus for the display, with the
// accessibility bus and its registry behind it, all of which outlive the program.
#pragma once

// True when DBUS_SESSION_BUS_ADDRESS names a bus, or $XDG_RUNTIME_DIR/bus is a socket: where
// libdbus and GLib look before they would start one.
bool sessionBusReachable();
// Before the toolkit starts: when no session bus is reachable, D-Bus is switched off for this
// process and what it starts (DBUS_SESSION_BUS_ADDRESS=disabled:, which neither library
// autolaunches from), and the accessibility bridge with it (NO_AT_BRIDGE=1).
void keepOffAnAutolaunchedBus();
