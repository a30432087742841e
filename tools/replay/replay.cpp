#include "tools/replay/replay.h"

#include <cstdio>
#include <ostream>

#include "items/item.h"
#include "text/cp932.h"

namespace Tsumiki {
namespace {

const char* kindText(int kind) {
  switch (kind) {
    case Up:
      return "up";
    case Both:
      return "both";
    default:
      return "down";
  }
}

// Shift_JIS text as UTF-8 on one line: control characters (a guide word may hold a line
// break written as a character reference) are shown as \xNN like bytes that do not convert.
std::string printable(const std::string& sjis) {
  std::string text;
  for (char c : cp932ToUtf8Escaped(sjis)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      text += escape;
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace

TReplay::TReplay(std::ostream& out) : out(out), installed(desktop) {
  desktop.onEffect(
      [this](const DesktopEffect& effect) { this->out << effect.describe(printable) << '\n'; });
}

TReplay::~TReplay() {
  // The tree goes while the recording desktop is still installed.
  release();
  desktop.onEffect(nullptr);
}

void TReplay::run(const TReplayEvent& event) {
  switch (event.type) {
    case TReplayEvent::Type::Down:
      keyEvent(event.code, Down);
      break;
    case TReplayEvent::Type::Up:
      keyEvent(event.code, Up);
      break;
    case TReplayEvent::Type::Press:
      keyEvent(event.code, Down);
      keyEvent(event.code, Up);
      break;
    case TReplayEvent::Type::Both:
      keyEvent(event.code, Both);
      break;
    case TReplayEvent::Type::KeyState:
      desktop.setKeyState(event.code, event.down);
      break;
  }
  out.flush();
}

void TReplay::keyEvent(int code, int kind) {
  if (!engine.loaded()) return;
  engine.handleKey(code, kind);
  refresh(code, kind);
}

void TReplay::refresh(int code, int kind) {
  const StatusSnapshot& status = engine.status();
  out << "= code=" << keyCodeText(code) << " kind=" << kindText(kind)
      << " table=" << printable(status.table) << " headword=" << printable(status.headword)
      << " status=" << status.digits << '\n';
  for (std::size_t i = 0; i < kKeyLabelCodes.size(); ++i) {
    const std::string& guide = status.guideWords[i];
    if (!guide.empty())
      out << "  label " << keyCodeText(kKeyLabelCodes[i]) << ' ' << printable(guide) << '\n';
  }
}

}  // namespace Tsumiki
