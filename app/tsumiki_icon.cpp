#include "app/tsumiki_icon.h"

#include "resources/TsumikiIcon.xpm"

const wxIcon& tsumikiIcon() {
  static const wxIcon icon = wxICON(TsumikiIcon);
  return icon;
}
