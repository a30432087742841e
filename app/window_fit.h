// Windows laid out at fixed places must still hold their text: fonts, languages and GTK's
// controls (taller than the 20 pixels a layout may ask for) decide how much room it takes.
#pragma once

class wxWindow;

// Grows `window`'s client area, never shrinks it, so that every child lies inside it with
// `margin` pixels to spare on the right and at the bottom.
void growToFitChildren(wxWindow* window, int margin);
