// There is no fcitx5 on Windows to run beside.
#include "app/fcitx5_addon_probe.h"

namespace Fcitx5AddonProbe {

bool addonRunsInFcitx5(int) { return false; }
std::string sideBySideMessage() { return ""; }

}  // namespace Fcitx5AddonProbe
