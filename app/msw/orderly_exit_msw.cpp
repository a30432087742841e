// Windows ends the program with WM_CLOSE or, at logoff, WM_ENDSESSION (the frame's window
// procedure saves then); there are no signals or display to watch.
#include "app/orderly_exit.h"

void installExitSignals(std::function<void()>) {}
void installDisplayLossHandler(std::function<void()>) {}
