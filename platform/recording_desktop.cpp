#include "platform/recording_desktop.h"

#include <cstdio>

namespace Tsumiki {

bool DesktopEffect::operator==(const DesktopEffect& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::Key:
      return vk == other.vk && up == other.up;
    case Kind::Text:
    case Kind::ImeInput:
      return text == other.text;
    case Kind::ImeStatus:
      return ime == other.ime;
    case Kind::Frame:
      return frame == other.frame;
  }
  return false;
}

std::string DesktopEffect::describe(
    const std::function<std::string(const std::string&)>& toUtf8) const {
  switch (kind) {
    case Kind::Key: {
      char line[32];
      std::snprintf(line, sizeof line, "send 0x%x %s", vk, up ? "up" : "down");
      return line;
    }
    case Kind::Text:
      return "type " + toUtf8(text);
    case Kind::ImeInput:
      return "ime-input " + toUtf8(text);
    case Kind::ImeStatus:
      switch (ime) {
        case ImeRequest::On:
          return "ime on";
        case ImeRequest::Off:
          return "ime off";
        case ImeRequest::AlphaNumeric:
          return "ime alphanumeric";
        case ImeRequest::Native:
          return "ime native";
      }
      break;
    case Kind::Frame:
      switch (frame) {
        case FrameRequest::Show:
          return "frame show";
        case FrameRequest::Hide:
          return "frame hide";
        case FrameRequest::Regist:
          return "frame regist";
      }
      break;
  }
  return "?";
}

DesktopEffect RecordingDesktop::key(int vk, bool up) {
  DesktopEffect effect(DesktopEffect::Kind::Key);
  effect.vk = vk;
  effect.up = up;
  return effect;
}

DesktopEffect RecordingDesktop::text(const std::string& text) {
  DesktopEffect effect(DesktopEffect::Kind::Text);
  effect.text = text;
  return effect;
}

void RecordingDesktop::record(DesktopEffect effect) {
  recorded.push_back(effect);
  if (listener) listener(recorded.back());
}

void RecordingDesktop::sendKey(int vk, bool up) {
  vk &= 0xFF;  // a virtual-key code is a byte, as keybd_event takes it
  keyDown[vk] = !up;
  record(key(vk, up));
}

bool RecordingDesktop::isKeyReleased(int vk) { return vk < 0 || vk > 255 || !keyDown[vk]; }

void RecordingDesktop::setKeyState(int vk, bool down) {
  if (vk >= 0 && vk <= 255) keyDown[vk] = down;
}

void RecordingDesktop::sendImeChars(const std::string& text) {
  record(RecordingDesktop::text(text));
}

void RecordingDesktop::setImeStatus(ImeRequest request) {
  DesktopEffect effect(DesktopEffect::Kind::ImeStatus);
  effect.ime = request;
  record(effect);
}

void RecordingDesktop::inputIme(const std::string& text) {
  DesktopEffect effect(DesktopEffect::Kind::ImeInput);
  effect.text = text;
  record(effect);
}

void RecordingDesktop::frameRequest(FrameRequest request) {
  DesktopEffect effect(DesktopEffect::Kind::Frame);
  effect.frame = request;
  record(effect);
}

}  // namespace Tsumiki
