/*
 * Converts text between UTF-8 and UTF-16 in two passes, one to measure and one to fill, and words
 * Win32 errors by way of errno values.
 */
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "text/wide_text_win32.h"

namespace Tsumiki {

std::wstring wideFromUtf8(const std::string& utf8) {
  // The Win32 call treats a length of zero as an error, so empty text never reaches it.
  if (utf8.empty()) return std::wstring();
  // With no output buffer the call returns only the size needed. As the input length is given
  // explicitly, n counts no terminator and embedded NULs are converted like other characters.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string utf8FromWide(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

std::string win32ErrorText(unsigned long error) {
  // Codes not listed below keep this general I/O error.
  int code = EIO;
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      code = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    // A file that another program holds open or locked reads as a permission error.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      code = EACCES;
      break;
    case ERROR_WRITE_PROTECT:
      code = EROFS;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      code = ENOSPC;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      code = EEXIST;
      break;
    case ERROR_NOT_SAME_DEVICE:
      code = EXDEV;
      break;
    case ERROR_DIRECTORY:
      code = ENOTDIR;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      code = ENAMETOOLONG;
      break;
    default:
      break;
  }
  return std::strerror(code);
}

}  // namespace Tsumiki
