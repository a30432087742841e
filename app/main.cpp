// The desktop program. GTK must talk to X11 (key entry is an X ClientMessage filter), so the
// backend is fixed before the toolkit starts.
#include <cstdlib>

#include "app/tsumiki_app.h"

wxIMPLEMENT_APP_NO_MAIN(TsumikiApp);

int main(int argc, char** argv) {
  setenv("GDK_BACKEND", "x11", 1);
  return wxEntry(argc, argv);
}
