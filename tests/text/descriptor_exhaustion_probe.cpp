// The CP932 conversions with no file descriptor left, as a program at its descriptor limit
// meets them: "descriptor_exhaustion_probe first" at the first conversion of the process,
// "descriptor_exhaustion_probe later" after conversions with descriptors to spare. Prints one
// line per conversion and "done"; a conversion that spins is ended by the alarm, one that grows
// without bound by the address-space limit.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "text/cp932.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TSUMIKI_HAS_ASAN 1
#endif
#endif
#ifndef TSUMIKI_HAS_ASAN
#define TSUMIKI_HAS_ASAN 0
#endif

namespace {

std::vector<int> takeEveryDescriptor() {
  std::vector<int> taken;
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  return taken;
}

void giveBack(std::vector<int>& taken) {
  for (int fd : taken) close(fd);
  taken.clear();
}

void show(const char* what, const std::optional<std::string>& text) {
  std::printf("%s %s\n", what, text ? text->c_str() : "(nothing)");
  std::fflush(stdout);
}

void convertAll(const char* phase) {
  std::printf("%s\n", phase);
  show("escaped", Tsumiki::cp932ToUtf8Escaped("a\x82\xa0z"));
  show("empty", Tsumiki::cp932ToUtf8Escaped(""));
  show("to-utf8", Tsumiki::cp932ToUtf8("\x82\xa0"));
  // A kana not met before in this process, so no table of known characters answers for it.
  const bool exhausted = std::string(phase) == "exhausted";
  show("to-cp932", Tsumiki::utf8ToCp932(exhausted ? "\xe3\x81\x86" : "\xe3\x81\x84"));
}

}  // namespace

int main(int argc, char** argv) {
  alarm(10);
#if !defined(__SANITIZE_ADDRESS__) && !TSUMIKI_HAS_ASAN
  // AddressSanitizer reserves terabytes of shadow address space: there the alarm alone
  // stands for both.
  rlimit memory{1u << 30, 1u << 30};
  setrlimit(RLIMIT_AS, &memory);
#endif
  rlimit files{32, 32};
  setrlimit(RLIMIT_NOFILE, &files);
  if (argc > 1 && std::string(argv[1]) == "later") convertAll("free");
  std::vector<int> taken = takeEveryDescriptor();
  convertAll("exhausted");
  giveBack(taken);
  std::printf("done\n");
  return 0;
}
