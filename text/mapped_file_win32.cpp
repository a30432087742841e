#ifdef _WIN32
// No mapped caches on Windows: dictionaries are read from their files at every load.
#include "text/mapped_file.h"

namespace Tsumiki {

std::unique_ptr<MappedFile> MappedFile::openPrivate(const std::string&, std::string& why) {
  why = "not mapped on Windows";
  return nullptr;
}

MappedFile::~MappedFile() = default;

void releaseFreedMemory() {}

}  // namespace Tsumiki
#endif  // _WIN32
