#include "app/tsumiki_icon.h"

// On Windows the icon is the program's resource of that name (app/msw/tsumiki.rc).
#ifndef __WXMSW__
#include "resources/TsumikiIcon.xpm"
#endif

const wxIcon& tsumikiIcon() {
  static const wxIcon icon = wxICON(TsumikiIcon);
  return icon;
}
