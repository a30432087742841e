#include "inputpilot/ime_backend.h"

#include "inputpilot/fcitx5_backend.h"
#include "inputpilot/ibus_backend.h"

namespace InputPilot {

std::unique_ptr<ImeBackend> findImeBackend(std::string& why) {
  std::string fcitx5Why, ibusWhy;
  auto fcitx5 = std::make_unique<Fcitx5Backend>();
  if (fcitx5->connect(fcitx5Why)) return fcitx5;
  auto ibus = std::make_unique<IbusBackend>();
  if (ibus->connect(ibusWhy)) return ibus;
  why = "no input method framework: " + fcitx5Why + "; " + ibusWhy;
  return nullptr;
}

}  // namespace InputPilot
