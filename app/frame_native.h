// The frame's native side. Key entry: Keywarden's key message reaches the frame's X window as
// a ClientMessage, which a GDK filter on that window takes before GTK sees it.
#pragma once

#include <wx/gdicmn.h>

class TsumikiFrame;
class wxWindow;

// Realizes the never-shown frame so that it has an X window, and answers that window's id.
unsigned long frameWindowId(TsumikiFrame* frame);
// Key messages for the frame's window go to frame->handleKeyMessage; every other event goes
// on to GTK. Remove the filter before the frame's window goes.
void installKeyMessageFilter(TsumikiFrame* frame);
void removeKeyMessageFilter(TsumikiFrame* frame);
// Showing the status window must not take the keyboard focus from the application the user
// types into. Also asks the window manager for a caption and a close box only, and to keep the
// window above the others each time it is shown.
void keepFocusWhenShown(TsumikiFrame* frame);
// Asks the window manager to move top-level `window` to `place` (outer top left), even where
// wxWidgets believes it is there already.
void moveWindowNow(wxWindow* window, const wxPoint& place);
// The size of the frame's X window (its client area) as GDK has it now, whatever wxWidgets
// believes.
wxSize outerClientSize(TsumikiFrame* frame);
