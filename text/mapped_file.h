// A file mapped read-only into memory: its pages are the file's, shared with other processes
// and given back under memory pressure, not the process's own. Made by mapped_file_posix.cpp;
// on Windows (mapped_file_win32.cpp) nothing is mapped and callers read the plain files.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Tsumiki {

class MappedFile {
 public:
  // Maps `path` when it is a regular file (not a link) that this user owns and no one else
  // may write; nullptr otherwise, with `why` one phrase.
  static std::unique_ptr<MappedFile> openPrivate(const std::string& path, std::string& why);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view bytes() const { return {static_cast<const char*>(base), length}; }

 private:
  MappedFile(void* base, std::size_t length) : base(base), length(length) {}
  void* base;
  std::size_t length;
};

// Hands memory that a large load freed back to the system (the C library may keep it).
void releaseFreedMemory();

}  // namespace Tsumiki
