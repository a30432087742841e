// TsumikiFude.exe itself under wine, typing into wine's notepad, keys typed from outside with
// XTest (xdotool): a key passed through arrives, a remapped key arrives as its target only, a
// reading converts to 漢字 from a Shift_JIS SKK dictionary, the IME items switch notepad's
// input context (read back inside notepad), the as-typed word is learnt and saved when the
// program is closed with WM_CLOSE, and keys then reach notepad untouched; a second copy is
// refused, a key that a killed copy held is let go by the next one, and the end of the session
// saves the learnt words. The configuration, the dictionary and the learning file are in
// %USERPROFILE%, which is a folder of a Japanese name, the last two under Japanese names too.
#include <windows.h>

#include <imm.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "platform/win32/win32_desktop.h"
#include "tests/windows/imm_probe.h"
#include "tests/windows/notepad_testing.h"
#include "tests/windows/program_profile.h"
#include "tests/windows/wine_testing.h"
#include "text/wide_text_win32.h"

using namespace Tsumiki::WineTesting;
using namespace std::chrono_literals;

namespace {

// Q types Z; S holds Shift down while it is held; K N J are か ん じ; Space types the first
// candidate, Enter the reading as typed; F2 F3 open and close the IME, F4 F5 set its mode to
// hiragana and to alphanumerics; every other key is passed on.
constexpr char kConfiguration[] =
    u8R"(<?xml version="1.0" encoding="UTF-8"?>
<configuration>
  <appropriateword id="kana">
    <learningdictionary href="~/学習.txt"/>
    <skkdictionary href="~/辞書.jisyo"/>
  </appropriateword>
  <table id="normal">
    <keyevent code="51" iskeyup="false"><sendkey code="5a"/></keyevent>
    <keyevent code="51" iskeyup="true"></keyevent>
    <keyevent code="53" iskeyup="false"><sendkey code="10" iskeyup="false"/></keyevent>
    <keyevent code="4b" iskeyup="false"><inputime input="か" idref="kana"/></keyevent>
    <keyevent code="4e" iskeyup="false"><inputime input="ん" idref="kana"/></keyevent>
    <keyevent code="4a" iskeyup="false"><inputime input="じ" idref="kana"/></keyevent>
    <keyevent code="20" iskeyup="false"><sendimeword index="0" idref="kana"/></keyevent>
    <keyevent code="0d" iskeyup="false"><sendimeword index="AsIs" idref="kana"/></keyevent>
    <keyevent code="71" iskeyup="false"><setglobalimestatus status="on"/></keyevent>
    <keyevent code="72" iskeyup="false"><setglobalimestatus status="off"/></keyevent>
    <keyevent code="73" iskeyup="false"><setglobalimestatus status="native"/></keyevent>
    <keyevent code="74" iskeyup="false"><setglobalimestatus status="alphanumeric"/></keyevent>
    <keyevent code="75" iskeyup="false"><showframe/></keyevent>
    <keyevent code="other" iskeyup="false"><sendkey iskeyup="false"/></keyevent>
  </table>
</configuration>
)";
// かんじ /漢字/感じ/ in Shift_JIS.
constexpr char kDictionary[] =
    ";; okuri-nasi entries.\n"
    "\x82\xa9\x82\xf1\x82\xb6 /\x8a\xbf\x8e\x9a/\x8a\xb4\x82\xb6/\n";
constexpr char kReadingSjis[] = "\x82\xa9\x82\xf1\x82\xb6";

// The profile folder under a Japanese name (the user's name is in it on Windows): the program
// started from here takes it as its home.
std::wstring home() {
  const wchar_t* profile = _wgetenv(L"USERPROFILE");
  if (!profile || !*profile) desktopUnavailable("USERPROFILE is not set");
  const std::wstring japanese = std::wstring(profile) + L"\\" + kProfileName;
  CreateDirectoryW(japanese.c_str(), nullptr);
  _wputenv_s(L"USERPROFILE", japanese.c_str());
  return japanese;
}

void writeFile(const std::wstring& path, const std::string& bytes) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    desktopUnavailable("cannot write a file of the test");
  std::fclose(file);
}

std::string readFile(const std::wstring& path) {
  std::string bytes;
  if (FILE* file = _wfopen(path.c_str(), L"rb")) {
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      bytes.append(buffer, got);
    std::fclose(file);
  }
  return bytes;
}

bool keyHookInstalled() {
  HANDLE lock = OpenMutexW(SYNCHRONIZE, FALSE, L"Local\\TsumikiFudeKeywarden");
  if (lock) CloseHandle(lock);
  return lock != nullptr;
}

// The top-level window titled `title` of the program with process id `process`.
HWND windowOf(DWORD process, const std::wstring& title) {
  struct Search {
    DWORD process;
    const std::wstring& title;
    HWND found;
  } search{process, title, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* wanted = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t text[64] = {};
        GetWindowTextW(window, text, 63);
        const std::wstring title = text;
        if (owner == wanted->process && title == wanted->title) {
          wanted->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND statusWindowOf(DWORD process) { return windowOf(process, L"つみきふで"); }

// Notepad's input context as its own thread sees it, through imm_probe.dll's hook.
class ImmReader {
 public:
  explicit ImmReader(HWND edit) : edit(edit) {
    mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                 sizeof(ImmProbe::Block), ImmProbe::kBlockName);
    block =
        mapping
            ? static_cast<ImmProbe::Block*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0))
            : nullptr;
    HMODULE probe = LoadLibraryW(L"imm_probe.dll");
    auto proc = probe ? reinterpret_cast<HOOKPROC>(
                            reinterpret_cast<void*>(GetProcAddress(probe, "immProbeHook")))
                      : nullptr;
    hook = proc ? SetWindowsHookExW(WH_CALLWNDPROC, proc, probe,
                                    GetWindowThreadProcessId(edit, nullptr))
                : nullptr;
    if (!block || !hook) desktopUnavailable("the IMM probe cannot be set in notepad");
  }
  ~ImmReader() { UnhookWindowsHookEx(hook); }

  // A fresh answer; false when notepad gave none.
  bool read(ImmProbe::Block& answer) {
    const LONG before = block->answers;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(edit, RegisterWindowMessageW(ImmProbe::kMessage), 0, 0, SMTO_NORMAL, 2000,
                        &ignored);
    if (!waitUntil([&] { return block->answers != before; }, 2000ms)) return false;
    answer = *block;
    return true;
  }

  // Polls until `wanted` holds for an answer: InputPilot's hook runs in notepad after the
  // program's request has returned.
  template <typename Condition>
  bool becomes(Condition wanted) {
    ImmProbe::Block answer{};
    bool held = waitUntil([&] { return read(answer) && wanted(answer); }, 5000ms);
    if (!held)
      std::fprintf(stderr, "notepad's IME: InputPilot loaded %ld, open %ld, conversion 0x%lx\n",
                   answer.pilotLoaded, answer.open, answer.conversion);
    return held;
  }

 private:
  HWND edit;
  HANDLE mapping = nullptr;
  ImmProbe::Block* block = nullptr;
  HHOOK hook = nullptr;
};

}  // namespace

struct Program {
  HANDLE process = nullptr;
  DWORD id = 0;
};

// The program of the build beside this test, unless the command line names another (an
// installed one).
std::wstring& programPath() {
  static std::wstring path = Tsumiki::wideFromUtf8(programDirectory()) + L"TsumikiFude.exe";
  return path;
}

Program startTsumikiFude() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  std::wstring line = L"\"" + programPath() + L"\"";
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started))
    desktopUnavailable("cannot start TsumikiFude.exe");
  CloseHandle(started.hThread);
  return Program{started.hProcess, started.dwProcessId};
}

// Both hooks are in once Keywarden's is (InputPilot's comes first).
bool hooksInstalled(const Program& program) {
  if (waitUntil([] { return keyHookInstalled(); }, 30000ms)) return true;
  DWORD status = STILL_ACTIVE;
  GetExitCodeProcess(program.process, &status);
  std::fprintf(stderr, "TsumikiFude.exe did not install its hooks (status %lu)\n", status);
  TerminateProcess(program.process, 1);
  return false;
}

// The exit status; 99 when it did not end within 20 s (it is ended then).
DWORD exitStatusOf(const Program& program) {
  DWORD status = STILL_ACTIVE;
  if (WaitForSingleObject(program.process, 20000) != WAIT_OBJECT_0)
    TerminateProcess(program.process, 99);
  WaitForSingleObject(program.process, 5000);
  GetExitCodeProcess(program.process, &status);
  CloseHandle(program.process);
  return status;
}

// The words the learning file has for かんじ, as its line stands ("" without one).
std::string learntLine(const std::wstring& learning) {
  const std::string learnt = readFile(learning);
  const size_t start = learnt.find(std::string(kReadingSjis) + " /");
  if (start == std::string::npos) return "";
  return learnt.substr(start, learnt.find_first_of("\r\n", start) - start);
}

// The text of the message box that process `process` shows ("" while it shows none).
std::wstring messageBoxText(DWORD process) {
  struct Search {
    DWORD process;
    std::wstring text;
  } search{process, L""};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* wanted = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t kind[32] = {};
        GetClassNameW(window, kind, 31);
        if (owner != wanted->process || std::wstring(kind) != L"#32770") return TRUE;
        EnumChildWindows(
            window,
            [](HWND child, LPARAM data) -> BOOL {
              wchar_t text[256] = {};
              GetWindowTextW(child, text, 255);
              reinterpret_cast<Search*>(data)->text += text;
              return TRUE;
            },
            data);
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.text;
}

int main() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args && count > 1) programPath() = args[1];
  LocalFree(args);
  const std::wstring profile = home();
  writeFile(profile + L"\\.tsumikifude", kConfiguration);
  writeFile(profile + L"\\辞書.jisyo", kDictionary);
  const std::wstring learning = profile + L"\\学習.txt";

  const Notepad notepad = startNotepad();
  Program program = startTsumikiFude();
  if (!hooksInstalled(program)) return 1;
  focus(notepad.frame);
  if (!waitUntil([&] { return Tsumiki::Win32Desktop::focusWindow() == notepad.edit; }))
    desktopUnavailable("notepad's text field did not take the focus");

  xdotoolRun("key b");
  WINE_CHECK(textBecomes(notepad.edit, L"b"));
  xdotoolRun("key q");
  WINE_CHECK(textBecomes(notepad.edit, L"bz"));
  pump(300ms);
  WINE_CHECK(textOf(notepad.edit) == L"bz");
  xdotoolRun("key k n j space");
  WINE_CHECK(textBecomes(notepad.edit, L"bz漢字"));
  xdotoolRun("key k n j Return");
  WINE_CHECK(textBecomes(notepad.edit, L"bz漢字かんじ"));

  {
    ImmReader imm(notepad.edit);
    xdotoolRun("key F2");
    WINE_CHECK(imm.becomes([](const ImmProbe::Block& b) { return b.pilotLoaded && b.open == 1; }));
    xdotoolRun("key F4");
    WINE_CHECK(imm.becomes([](const ImmProbe::Block& b) {
      return b.open == 1 && b.conversion == (IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE);
    }));
    xdotoolRun("key F5");
    WINE_CHECK(
        imm.becomes([](const ImmProbe::Block& b) { return b.conversion == IME_CMODE_FULLSHAPE; }));
    xdotoolRun("key F3");
    WINE_CHECK(imm.becomes([](const ImmProbe::Block& b) { return b.open == 0; }));
  }
  WINE_CHECK(readFile(learning).empty());

  // The status window stays on top, and shown it leaves the keys with notepad; its menu's
  // About and Regist Word open their windows.
  HWND status = statusWindowOf(program.id);
  WINE_CHECK(status && (GetWindowLongPtrW(status, GWL_EXSTYLE) & WS_EX_TOPMOST));
  WINE_CHECK(!IsWindowVisible(status));
  xdotoolRun("key F6");
  WINE_CHECK(waitUntil([&] { return IsWindowVisible(status) != FALSE; }));
  pump(300ms);
  WINE_CHECK(GetForegroundWindow() == notepad.frame);
  xdotoolRun("key b");
  WINE_CHECK(textBecomes(notepad.edit, L"bz漢字かんじb"));
  PostMessageW(status, WM_COMMAND, MAKEWPARAM(2, 0), 0);
  WINE_CHECK(waitUntil([&] { return windowOf(program.id, L"About") != nullptr; }));
  PostMessageW(status, WM_COMMAND, MAKEWPARAM(3, 0), 0);
  WINE_CHECK(waitUntil([&] { return windowOf(program.id, L"Regist Word") != nullptr; }));
  focus(notepad.frame);

  if (status) PostMessageW(status, WM_CLOSE, 0, 0);
  WINE_CHECK(exitStatusOf(program) == 0);
  // The reading typed as it stands is a word learnt for itself, used once.
  const std::string asTypedOnce = "/" + std::string(kReadingSjis) + "\\1/";
  WINE_CHECK(learntLine(learning).find(asTypedOnce) != std::string::npos);

  WINE_CHECK(!keyHookInstalled());
  xdotoolRun("key q");
  WINE_CHECK(textBecomes(notepad.edit, L"bz漢字かんじbq"));

  // One copy per user: a second one says so in a box and installs nothing.
  program = startTsumikiFude();
  if (!hooksInstalled(program)) return 1;
  Program second = startTsumikiFude();
  std::wstring box;
  WINE_CHECK(waitUntil([&] { return !(box = messageBoxText(second.id)).empty(); }, 20000ms));
  WINE_CHECK(box.find(L"already running") != std::wstring::npos);
  TerminateProcess(second.process, 0);
  CloseHandle(second.process);

  // Killed while S holds Shift down: Shift stays down until the program starts again.
  focus(notepad.frame);
  xdotoolRun("keydown s");
  WINE_CHECK(waitUntil([] { return GetAsyncKeyState(VK_SHIFT) < 0; }));
  TerminateProcess(program.process, 1);
  CloseHandle(program.process);
  xdotoolRun("keyup s");
  pump(500ms);
  WINE_CHECK(GetAsyncKeyState(VK_SHIFT) < 0);
  program = startTsumikiFude();
  if (!hooksInstalled(program)) return 1;
  WINE_CHECK(waitUntil([] { return GetAsyncKeyState(VK_SHIFT) >= 0; }));

  // The end of the session: the words are saved before WM_ENDSESSION is answered, after which
  // Windows may end the process at any moment.
  focus(notepad.frame);
  const std::wstring before = textOf(notepad.edit);
  xdotoolRun("key k n j Return");
  WINE_CHECK(textBecomes(notepad.edit, before + L"かんじ"));
  status = statusWindowOf(program.id);
  DWORD_PTR answer = 0;
  WINE_CHECK(status &&
             SendMessageTimeoutW(status, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                 10000, &answer) &&
             answer);
  WINE_CHECK(status && SendMessageTimeoutW(status, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF,
                                           SMTO_NORMAL, 10000, &answer));
  TerminateProcess(program.process, 0);
  CloseHandle(program.process);
  const std::string asTypedTwice = "/" + std::string(kReadingSjis) + "\\2/";
  WINE_CHECK(learntLine(learning).find(asTypedTwice) != std::string::npos);
  if (learntLine(learning).find(asTypedTwice) == std::string::npos)
    std::fprintf(stderr, "learnt: %s\n", readFile(learning).c_str());

  TerminateProcess(notepad.process, 0);
  CloseHandle(notepad.process);
  return result();
}
