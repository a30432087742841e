// The shared block: one per user, a file mapped by the process that installed InputPilot, in a
// directory only that user can create files in (see block_place.h).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace InputPilot {

// 30 lower-case letters from which the block's and the messages' names derive.
extern const char kSharedName[];

// Field offsets, little-endian. The 20 bytes of fields are followed by the display name of the
// installing process (NUL-terminated, cut to fit), for a second copy's message.
enum BlockOffset {
  kInstalled = 0,
  kOwnerWindow = 4,
  kHook = 8,
  kStatusMessage = 12,
  kInputMessage = 16,
  kBlockSize = 20,
  kDisplayName = 20,
  kFileSize = 64
};

// The copy of the program that holds the block, as the block tells.
struct RunningCopy {
  pid_t pid = 0;
  std::string display;  // as that copy opened it; empty when it had none
};

// The running copy of this user's program: false when no live process holds the block (none
// was installed, or its owner ended; a stale block left by a crash does not count). Never
// waits on what is at the block's name; when that is not a private regular file, `refused`
// (if given) says so in a line.
bool findRunningCopy(RunningCopy& copy, std::string* refused = nullptr);

// A mapping of the block. Not thread-safe; one per installing process.
class SharedBlock {
 public:
  SharedBlock() = default;
  ~SharedBlock();
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  // Creates (0600) or opens the block of this user and maps it. False, with a one-line
  // reason in `error`, when it cannot, or when the file is not a regular file of this user's
  // that only they can read (someone may have planted it).
  bool open(std::string& error);
  // Takes ownership for an install: false while another live process holds it. The owner's
  // lock goes with the process, so a block left behind by a crash is taken over.
  bool claim();
  // Clears the fields, removes the file and unmaps; the block is gone for everyone.
  void release();
  // Unmaps without touching the block (it is another process's).
  void close();
  // Removes the file only, leaving the mapping to whoever uses it.
  void unlinkName() const;

  std::uint32_t get(BlockOffset field) const;
  void set(BlockOffset field, std::uint32_t value);
  void setDisplay(const std::string& name);
  bool isOpen() const { return data != nullptr; }
  const std::string& path() const { return name; }

 private:
  int fd = -1;
  unsigned char* data = nullptr;
  std::string name;
};

}  // namespace InputPilot
