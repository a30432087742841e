// tsumiki-dict: converts dictionaries to Shift_JIS and looks readings up in them.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/dict/dict_commands.h"

namespace {

const char kUsage[] =
    "usage: tsumiki-dict convert [--from euc-jp|utf-8] IN OUT | "
    "tsumiki-dict lookup [--learning] [--count] DICT";

// All of standard input, read in large blocks (far faster than through std::cin).
std::string readStandardInput() {
  std::string input;
  struct stat info;
  if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    input.reserve(static_cast<size_t>(info.st_size));  // grown once, not by doubling
  char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) input.append(buffer, got);
  if (std::ferror(stdin)) throw Tsumiki::DictError{"cannot read standard input"};
  return input;
}

int run(const std::vector<std::string>& args) {
  using namespace Tsumiki;
  if (args.empty()) throw DictError{kUsage};
  std::vector<std::string> files;
  if (args[0] == "convert") {
    SourceEncoding from = SourceEncoding::EucJp;
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--from") {
        if (++i == args.size()) throw DictError{"--from needs euc-jp or utf-8"};
        if (args[i] == "euc-jp") {
          from = SourceEncoding::EucJp;
        } else if (args[i] == "utf-8") {
          from = SourceEncoding::Utf8;
        } else {
          throw DictError{"unknown encoding " + args[i] + " (euc-jp or utf-8)"};
        }
      } else if (args[i].size() > 1 && args[i][0] == '-') {
        throw DictError{"unknown option " + args[i]};
      } else {
        files.push_back(args[i]);
      }
    }
    if (files.size() != 2) throw DictError{kUsage};
    convertDictionary(from, files[0], files[1]);
    return 0;
  }
  if (args[0] == "lookup") {
    bool learning = false;
    bool count = false;
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--learning") {
        learning = true;
      } else if (args[i] == "--count") {
        count = true;
      } else if (args[i].size() > 1 && args[i][0] == '-') {
        throw DictError{"unknown option " + args[i]};
      } else {
        files.push_back(args[i]);
      }
    }
    if (files.size() != 1) throw DictError{kUsage};
    std::ios::sync_with_stdio(false);
    lookupReadings(files[0], learning, count, readStandardInput(), std::cout);
    return 0;
  }
  throw DictError{"unknown command " + args[0] + "; " + kUsage};
}

}  // namespace

int main(int argc, char** argv) {
  // The dictionary index is built from large temporary arrays: reusing freed heap memory
  // instead of returning it to the system at once saves most of the page faults.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const Tsumiki::DictError& error) {
    std::cerr << "tsumiki-dict: " << error.message << '\n';
    return 2;
  }
}
