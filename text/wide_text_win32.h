// UTF-8 (the engine's file names and messages) to and from Windows' UTF-16, for the Win32 calls.
#pragma once

#include <string>

namespace Tsumiki {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring wideFromUtf8(const std::string& utf8);
std::string utf8FromWide(const std::wstring& wide);
// The message of errno value that a Win32 error code (GetLastError) comes to, as the C library
// words it ("No such file or directory"): messages read the same as on Linux.
std::string win32ErrorText(unsigned long error);

}  // namespace Tsumiki
