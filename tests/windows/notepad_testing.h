// Wine's notepad as the application the tests type into: started, its text field found and
// focused, its text read back with WM_GETTEXT.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/windows/wine_testing.h"

namespace Tsumiki::WineTesting {

struct Notepad {
  HANDLE process = nullptr;
  HWND frame = nullptr;
  HWND edit = nullptr;
};

// Started and idle, its window shown (status 75 when it does not come up). Not focused yet.
inline Notepad startNotepad() {
  Notepad notepad;
  notepad.process = startProgram("notepad.exe");
  WaitForInputIdle(notepad.process, 20000);
  if (!waitUntil(
          [&] {
            notepad.frame = FindWindowW(L"Notepad", nullptr);
            notepad.edit =
                notepad.frame ? FindWindowExW(notepad.frame, nullptr, L"Edit", nullptr) : nullptr;
            return notepad.edit && IsWindowVisible(notepad.frame);
          },
          std::chrono::milliseconds(20000))) {
    desktopUnavailable("notepad did not come up");
  }
  return notepad;
}

inline std::wstring textOf(HWND edit) {
  wchar_t buffer[512] = {};
  SendMessageW(edit, WM_GETTEXT, 511, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

// Says what the field holds when it does not become `expected` within a few seconds.
inline bool textBecomes(HWND edit, const std::wstring& expected,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
  if (waitUntil([&] { return textOf(edit) == expected; }, timeout)) return true;
  std::fprintf(stderr, "notepad holds");
  for (wchar_t unit : textOf(edit)) std::fprintf(stderr, " U+%04X", unsigned(unit));
  std::fprintf(stderr, "\n");
  return false;
}

}  // namespace Tsumiki::WineTesting
