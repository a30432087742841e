// A directory of its own under /tmp for one test, removed with all it holds when the object
// goes: folders a test made read-only included. Header-only: no library to link.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace Tsumiki::Testing {

class ScratchDirectory {
 public:
  // "/tmp/<prefix>XXXXXX"; path() is empty when it could not be made.
  explicit ScratchDirectory(const std::string& prefix) {
#ifdef _WIN32
    // No mkdtemp: a random name, made only if nothing has it (under Wine /tmp is the host's).
    std::random_device random;
    for (int tries = 0; tries < 100 && directory.empty(); ++tries) {
      const std::string name = "/tmp/" + prefix + std::to_string(random() % 1000000000u);
      std::error_code error;
      if (std::filesystem::create_directory(name, error)) directory = name;
    }
#else
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    if (mkdtemp(pattern.data())) directory = pattern;
#endif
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
