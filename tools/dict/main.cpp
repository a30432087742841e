// tsumiki-dict: converts dictionaries to Shift_JIS and looks readings up in them.
#include <sys/stat.h>
#ifndef _WIN32
#include <malloc.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/dict/dict_commands.h"
#include "tools/program_arguments.h"

namespace {

// The encoding as given on the command line; run maps it to SourceEncoding for convert and to
// TDictionaryEncoding for lookup.
enum class FromEncoding { EucJp, Utf8 };

const char kUsage[] =
    "usage: tsumiki-dict convert [--from euc-jp|utf-8] [--drop-annotations] IN OUT | "
    "tsumiki-dict lookup [--learning | --from euc-jp|utf-8] [--drop-annotations] [--count] DICT | "
    "tsumiki-dict --version";

// All of standard input, read in large blocks (far faster than through std::cin).
std::string readStandardInput() {
  std::string input;
  struct stat info;
  // The size is only a hint for a redirected file; a pipe skips this, and the loop below reads to
  // the end either way.
  if (::fstat(fileno(stdin), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    input.reserve(static_cast<size_t>(info.st_size));  // grown once, not by doubling
  char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
    // Tested before appending, so exactly 64 MiB passes and one byte more throws. lookupReadings
    // calls this function on another thread, and its future carries the exception back to the
    // caller of run.
    if (input.size() + got > Tsumiki::kMaxInputBytes) {
      throw Tsumiki::DictError{"standard input: more than " +
                               std::to_string(Tsumiki::kMaxInputBytes >> 20) + " MiB of readings"};
    }
    input.append(buffer, got);
  }
  // fread returns 0 both at the end and on a failure; only ferror tells them apart, and without it
  // a cut input would pass as whole.
  if (std::ferror(stdin)) throw Tsumiki::DictError{"cannot read standard input"};
  return input;
}

// "--from euc-jp|utf-8" at args[i]; moves i past it.
FromEncoding readFrom(const std::vector<std::string>& args, size_t& i) {
  // Leaves i on the value, so the loop in run steps to the next argument: for "--from utf-8 DICT"
  // it continues at DICT.
  if (++i == args.size()) throw Tsumiki::DictError{"--from needs euc-jp or utf-8"};
  if (args[i] == "euc-jp") return FromEncoding::EucJp;
  if (args[i] == "utf-8") return FromEncoding::Utf8;
  throw Tsumiki::DictError{"unknown encoding " + args[i] + " (euc-jp or utf-8)"};
}

int run(const std::vector<std::string>& args) {
  using namespace Tsumiki;
  if (args.empty()) throw DictError{kUsage};
  if (args[0] == "--help" || args[0] == "-h") {
    std::cout << kUsage << "\n";
    return 0;
  }
  if (args[0] == "--version") {
    std::cout << "tsumiki-dict " << TSUMIKI_VERSION << "\n";
    return 0;
  }
  std::vector<std::string> files;
  const bool convert = args[0] == "convert";
  if (!convert && args[0] != "lookup")
    throw DictError{"unknown command " + args[0] + "; " + kUsage};
  // fromGiven is needed because the default differs by command: without --from, convert takes
  // EUC-JP, while lookup keeps the Shift_JIS default of LookupOptions.
  bool learning = false, count = false, drop = false, fromGiven = false;
  FromEncoding from = FromEncoding::EucJp;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--from") {
      from = readFrom(args, i);
      fromGiven = true;
    } else if (args[i] == "--drop-annotations") {
      drop = true;
    } else if (!convert && args[i] == "--learning") {
      learning = true;
    } else if (!convert && args[i] == "--count") {
      // Options of lookup given to convert miss their branches above and end here as unknown. A
      // lone "-" is too short for this test and counts as a file name.
      count = true;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      throw DictError{"unknown option " + args[i]};
    } else {
      files.push_back(args[i]);
    }
  }
  if (convert) {
    if (files.size() != 2) throw DictError{kUsage};
    convertDictionary(from == FromEncoding::Utf8 ? SourceEncoding::Utf8 : SourceEncoding::EucJp,
                      files[0], files[1], drop);
    return 0;
  }
  if (files.size() != 1) throw DictError{kUsage};
  // Refused here because lookupReadings applies the encoding and the dropping of notes only to an
  // SKK dictionary, so they would be ignored without a word.
  if (learning && (fromGiven || drop))
    throw DictError{
        "a learning dictionary is Shift_JIS: --learning takes no --from or "
        "--drop-annotations"};
  LookupOptions options;
  options.learning = learning;
  options.countOnly = count;
  options.dropAnnotations = drop;
  if (fromGiven)
    options.from =
        from == FromEncoding::Utf8 ? TDictionaryEncoding::Utf8 : TDictionaryEncoding::EucJp;
  // Comes before any output of the lookup. Standard input is read through stdio alone, so it does
  // not depend on the two staying in step.
  std::ios::sync_with_stdio(false);
  checkReadableFile(files[0]);  // before waiting for the readings
  lookupReadings(files[0], options, readStandardInput, std::cout, std::cerr);
  // Forces buffered output out now, so that a full disk or a failed write shows in the stream
  // state while the exit status can still report it.
  std::cout.flush();
  if (!std::cout) throw DictError{"cannot write standard output"};
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The dictionary index is built from large temporary arrays: reusing freed heap memory
  // instead of returning it to the system at once saves most of the page faults.
#ifndef _WIN32
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
  // DictError has no base class, so it needs its own handler, and bad_alloc must stand before
  // std::exception, from which it derives. Each handler prints one message and falls through to
  // exit status 2.
  try {
    return run(Tsumiki::programArguments(argc, argv));
  } catch (const Tsumiki::DictError& error) {
    std::cerr << "tsumiki-dict: " << error.message << '\n';
  } catch (const std::bad_alloc&) {
    std::cerr << "tsumiki-dict: out of memory\n";
  } catch (const std::exception& error) {
    std::cerr << "tsumiki-dict: " << error.what() << '\n';
  }
  return 2;
}
