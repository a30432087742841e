// The 20-byte shared block: one per user, in POSIX shared memory, owned by the process that
// installed InputPilot.
#pragma once

#include <cstdint>
#include <string>

namespace InputPilot {

// 30 lower-case letters from which the block's and the messages' names derive.
extern const char kSharedName[];

// Field offsets, little-endian.
enum BlockOffset {
  kInstalled = 0,
  kOwnerWindow = 4,
  kHook = 8,
  kStatusMessage = 12,
  kInputMessage = 16,
  kBlockSize = 20
};

// The shm name of the block of user `uid`: "/" + kSharedName + "." + uid.
std::string blockName(unsigned uid);

// A mapping of the block. Not thread-safe; one per installing process.
class SharedBlock {
 public:
  SharedBlock() = default;
  ~SharedBlock();
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  // Creates (0600) or opens the block of this user and maps it. False, with a one-line
  // reason in `error`, when it cannot, or when it belongs to another user or is readable by
  // others (someone may have planted it).
  bool open(std::string& error);
  // Takes ownership for an install: false while another live process holds it. The owner's
  // lock goes with the process, so a block left behind by a crash is taken over.
  bool claim();
  // Clears the fields, unlinks the name and unmaps; the block is gone for everyone.
  void release();
  // Unmaps without touching the block (it is another process's).
  void close();
  // Removes the name only, leaving the mapping to whoever uses it.
  void unlinkName() const;

  std::uint32_t get(BlockOffset field) const;
  void set(BlockOffset field, std::uint32_t value);
  bool isOpen() const { return data != nullptr; }

 private:
  int fd = -1;
  unsigned char* data = nullptr;
  std::string name;
};

}  // namespace InputPilot
