#include "inputpilot/shared_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "inputpilot/block_place.h"

namespace InputPilot {

const char kSharedName[] = "tsumikifudeinputpilotsharedblk";
static_assert(sizeof kSharedName == 31, "the shared name has 30 letters");

namespace {

// Open-file-description locks: they go with the process like flock's, and can be tested
// without taking them, so asking who runs never makes an owner's start fail.
struct flock wholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

std::uint32_t readField(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Why the file at the block's name is not used; "" when it is the user's own private file.
std::string refusal(int descriptor) {
  struct stat info {};
  if (fstat(descriptor, &info) != 0) return std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "is not a regular file";
  if (info.st_uid != geteuid() || (info.st_mode & 077) != 0) return "is not private to this user";
  return "";
}

// O_NONBLOCK: a FIFO or a device planted at the name must not hold the open.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

}  // namespace

bool findRunningCopy(RunningCopy& copy, std::string* refused) {
  std::string error;
  std::string path = blockPath(error);
  if (path.empty()) return false;
  int descriptor = ::open(path.c_str(), O_RDONLY | kOpenFlags);
  if (descriptor < 0) return false;
  struct flock lock = wholeFile(F_WRLCK);
  unsigned char bytes[kFileSize] = {};
  const std::string why = refusal(descriptor);
  if (refused && !why.empty()) *refused = "the shared block " + path + " " + why;
  bool held = why.empty() && fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK &&
              pread(descriptor, bytes, kFileSize, 0) >= kBlockSize;
  ::close(descriptor);
  if (!held) return false;
  copy.pid = static_cast<pid_t>(readField(bytes + kHook));
  const char* display = reinterpret_cast<const char*>(bytes + kDisplayName);
  copy.display.assign(display, strnlen(display, kFileSize - kDisplayName - 1));
  return true;
}

SharedBlock::~SharedBlock() { close(); }

void SharedBlock::close() {
  if (data) munmap(data, kFileSize);
  data = nullptr;
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool SharedBlock::open(std::string& error) {
  if (data) return true;
  name = blockPath(error);
  if (name.empty()) return false;
  int descriptor = ::open(name.c_str(), O_RDWR | O_CREAT | kOpenFlags, 0600);
  if (descriptor < 0) {
    error = "cannot open the shared block " + name + ": " + std::strerror(errno);
    return false;
  }
  const std::string why = refusal(descriptor);
  if (!why.empty()) {
    error = "the shared block " + name + " " + why + "; not using it";
    ::close(descriptor);
    return false;
  }
  struct stat info {};
  // A new file is empty: growing it zero-fills the block.
  if (fstat(descriptor, &info) != 0 ||
      (info.st_size < kFileSize && ftruncate(descriptor, kFileSize) != 0)) {
    error = "cannot size the shared block " + name + ": " + std::strerror(errno);
    ::close(descriptor);
    return false;
  }
  void* address = mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
  if (address == MAP_FAILED) {
    error = "cannot map the shared block " + name + ": " + std::strerror(errno);
    ::close(descriptor);
    return false;
  }
  fd = descriptor;
  data = static_cast<unsigned char*>(address);
  return true;
}

bool SharedBlock::claim() {
  if (!data) return false;
  struct flock lock = wholeFile(F_WRLCK);
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

void SharedBlock::release() {
  if (!data) return;
  std::memset(data, 0, kFileSize);
  unlink(name.c_str());
  close();  // drops the owner's lock
}

void SharedBlock::unlinkName() const {
  if (data) unlink(name.c_str());
}

std::uint32_t SharedBlock::get(BlockOffset field) const {
  if (!data) return 0;
  if (field == kInstalled) return data[0];
  return readField(data + field);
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

void SharedBlock::setDisplay(const std::string& display) {
  if (!data) return;
  std::size_t room = kFileSize - kDisplayName - 1;
  std::memset(data + kDisplayName, 0, room + 1);
  std::memcpy(data + kDisplayName, display.data(), std::min(room, display.size()));
}

}  // namespace InputPilot
