// A directory of its own under /tmp for one test, removed with all it holds when the object
// goes: folders a test made read-only included. Header-only: no library to link.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace Tsumiki::Testing {

class ScratchDirectory {
 public:
  // "/tmp/<prefix>XXXXXX"; path() is empty when it could not be made.
  explicit ScratchDirectory(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    if (mkdtemp(pattern.data())) directory = pattern;
  }
  ~ScratchDirectory() {
    if (directory.empty()) return;
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(directory, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::recursive_directory_iterator it(directory, ignored), end; it != end;
         it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(directory, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return directory; }
  std::string at(const std::string& name) const { return directory + "/" + name; }

 private:
  std::string directory;
};

}  // namespace Tsumiki::Testing
