#include "inputpilot/shared_block.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace InputPilot {

const char kSharedName[] = "tsumikifudeinputpilotsharedblk";
static_assert(sizeof kSharedName == 31, "the shared name has 30 letters");

std::string blockName(unsigned uid) {
  return std::string("/") + kSharedName + "." + std::to_string(uid);
}

SharedBlock::~SharedBlock() { close(); }

void SharedBlock::close() {
  if (data) munmap(data, kBlockSize);
  data = nullptr;
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool SharedBlock::open(std::string& error) {
  if (data) return true;
  name = blockName(static_cast<unsigned>(geteuid()));
  int descriptor = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) {
    error = "cannot open shared memory " + name + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
    error = "shared memory " + name + " is not private to this user; not using it";
    ::close(descriptor);
    return false;
  }
  // A new object is empty: growing it zero-fills the block.
  if (info.st_size < kBlockSize && ftruncate(descriptor, kBlockSize) != 0) {
    error = "cannot size shared memory " + name + ": " + std::strerror(errno);
    ::close(descriptor);
    return false;
  }
  void* address = mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
  if (address == MAP_FAILED) {
    error = "cannot map shared memory " + name + ": " + std::strerror(errno);
    ::close(descriptor);
    return false;
  }
  fd = descriptor;
  data = static_cast<unsigned char*>(address);
  return true;
}

bool SharedBlock::claim() {
  if (!data) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  return true;
}

void SharedBlock::release() {
  if (!data) return;
  std::memset(data, 0, kBlockSize);
  shm_unlink(name.c_str());
  close();  // drops the owner's lock
}

void SharedBlock::unlinkName() const {
  if (data) shm_unlink(name.c_str());
}

std::uint32_t SharedBlock::get(BlockOffset field) const {
  if (!data) return 0;
  const unsigned char* p = data + field;
  if (field == kInstalled) return p[0];
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void SharedBlock::set(BlockOffset field, std::uint32_t value) {
  if (!data) return;
  unsigned char* p = data + field;
  if (field == kInstalled) {
    p[0] = static_cast<unsigned char>(value);  // the padding after it stays 0
    return;
  }
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace InputPilot
