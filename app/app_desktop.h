// The desktop the program installs for its items: keys and typed text through the X11
// backend, input-method requests through InputPilot, window requests to the windows.
#pragma once

#include <functional>
#include <memory>

#include "platform/desktop.h"

class AppDesktop : public Tsumiki::Desktop {
 public:
  // `keys` is owned; `frames` carries window requests out on the GUI thread.
  AppDesktop(std::unique_ptr<Tsumiki::Desktop> keys,
             std::function<void(Tsumiki::FrameRequest)> frames);

  void sendKey(int vk, bool up) override { keys->sendKey(vk, up); }
  bool isKeyReleased(int vk) override { return keys->isKeyReleased(vk); }
  void sendImeChars(const std::string& text) override { keys->sendImeChars(text); }
  void setImeStatus(Tsumiki::ImeRequest request) override;
  void inputIme(const std::string& text) override;
  void frameRequest(Tsumiki::FrameRequest request) override { frames(request); }

 private:
  std::unique_ptr<Tsumiki::Desktop> keys;
  std::function<void(Tsumiki::FrameRequest)> frames;
};
