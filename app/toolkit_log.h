// wxWidgets and GTK talk on standard error about their own affairs ("lost focus even though
// it didn't have it"); a resident tool started from a session must keep quiet unless asked.
#pragma once

// TSUMIKI_VERBOSE=1 in the environment asks for the toolkit's diagnostics.
bool toolkitDiagnosticsWanted();
// Before the toolkit starts: GLib's and GTK's messages go nowhere, unless `verbose`. Fatal
// errors still end the process as GLib decides.
void routeGlibLog(bool verbose);
// Once wxWidgets runs: its log goes nowhere (no pop-ups either), or to standard error when
// `verbose`.
void routeWxLog(bool verbose);
