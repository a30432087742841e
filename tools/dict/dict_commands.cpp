#include "tools/dict/dict_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "conversion/learning_dictionary.h"
#include "conversion/skk_annotations.h"
#include "conversion/skk_dictionary.h"
#include "text/cp932.h"
#include "text/file_system.h"
#include "text/load_notes.h"
#ifdef _WIN32
#include "text/wide_text_win32.h"
#endif

namespace Tsumiki {
namespace {

using Converter = std::function<std::optional<std::string>(const std::string&)>;

// Converts all of `text` in one go (one iconv pass is far faster than one per line); when
// that fails, finds the first line that does not convert and names it.
std::string convertOrFail(const std::string& text, const Converter& convert,
                          const std::string& where, const char* problem) {
  if (auto whole = convert(text)) return *whole;
  size_t line = 1;
  for (size_t start = 0; start <= text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (!convert(text.substr(start, end - start)))
      throw DictError{where + ":" + std::to_string(line) + ": " + problem};
    start = end + 1;
  }
  throw DictError{where + ": " + problem};
}

}  // namespace

void checkReadableFile(const std::string& path) {
#ifdef _WIN32
  struct _stat64 info;
  if (::_wstat64(wideFromUtf8(path).c_str(), &info) != 0) {
#else
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
#endif
    throw DictError{"cannot read " + path + ": " + std::strerror(errno)};
  }
  if (!S_ISREG(info.st_mode)) throw DictError{"cannot read " + path + ": not a regular file"};
  if (static_cast<unsigned long long>(info.st_size) > kMaxFileBytes) {
    throw DictError{"cannot read " + path + ": larger than " + std::to_string(kMaxFileBytes >> 20) +
                    " MiB"};
  }
}

void convertDictionary(SourceEncoding from, const std::string& in, const std::string& out,
                       bool dropNotes) {
  checkReadableFile(in);
  std::string bytes;
  if (!readWholeFile(in, bytes)) throw DictError{"cannot read " + in};
  std::string sjis = from == SourceEncoding::EucJp
                         ? convertOrFail(bytes, eucJpToCp932, in,
                                         "not EUC-JP, or a character with no Shift_JIS form")
                         : convertOrFail(bytes, utf8ToCp932, in,
                                         "not UTF-8, or a character with no Shift_JIS form");
  if (dropNotes) dropAnnotations(sjis);
  std::string error;
  if (!replaceFile(out, sjis, error)) throw DictError{error};
}

void lookupReadings(const std::string& dictionary, const LookupOptions& options,
                    const std::function<std::string()>& readInput, std::ostream& out,
                    std::ostream& notes) {
  checkReadableFile(dictionary);
  // The readings are read and converted while the dictionary loads.
  std::future<std::string> converted = std::async(std::launch::async, [&readInput] {
    return convertOrFail(readInput(), utf8ToCp932, "standard input",
                         "not UTF-8, or a character with no Shift_JIS form");
  });
  const bool countOnly = options.countOnly;
  std::unique_ptr<TBaseDictionary> table;
  bool loaded = false;
  TLoadNotes heard;
  if (options.learning) {
    auto learnt = std::make_unique<TLearningDictionary>();
    loaded = learnt->loadFile(dictionary);
    table = std::move(learnt);
  } else {
    auto skk = std::make_unique<TSkkDictionary>();
    skk->setEncoding(options.from);
    skk->setDropAnnotations(options.dropAnnotations);
    loaded = skk->loadFile(dictionary);
    table = std::move(skk);
  }
  if (!loaded) throw DictError{"cannot read " + dictionary};
  for (const TLoadNote& note : heard.notes()) notes << "tsumiki-dict: " << note.text << '\n';

  const std::string sjisReadings = converted.get();

  // One reading per line, without its LF or a CR before it, taken some lines ahead: with the
  // SKK dictionary the hash slot and then the line of a reading are fetched before it is
  // searched, so that searches seldom wait on memory; one list of words serves all.
  size_t scanned = 0;  // where the next line to take starts
  auto nextLine = [&](std::string_view& line) {
    if (scanned >= sjisReadings.size()) return false;
    size_t end = sjisReadings.find('\n', scanned);
    if (end == std::string::npos) end = sjisReadings.size();
    size_t stop = end > scanned && sjisReadings[end - 1] == '\r' ? end - 1 : end;
    line = std::string_view(sjisReadings.data() + scanned, stop - scanned);
    scanned = end + 1;
    return true;
  };
  const auto* skk = dynamic_cast<const TSkkDictionary*>(table.get());
  constexpr size_t kAhead = 8;
  constexpr size_t kWindow = 2 * kAhead + 1;
  std::string_view window[kWindow];  // lines i .. i + 2 * kAhead, by index modulo kWindow
  size_t taken = 0;
  while (taken < kWindow && nextLine(window[taken])) ++taken;
  if (skk)
    for (size_t k = 0; k < taken; ++k) skk->prefetch(window[k], false);
  size_t readingCount = 0;
  size_t candidateCount = 0;
  std::string sjis;
  std::vector<std::string> words;
  for (size_t i = 0; i < taken; ++i) {
    const std::string_view reading = window[i % kWindow];
    if (skk) {
      if (i + kAhead < taken) skk->prefetch(window[(i + kAhead) % kWindow], true);
      words.clear();
      skk->searchInto(reading, words);
    } else {
      words = table->search(std::string(reading));
    }
    ++readingCount;
    candidateCount += words.size();
    if (!countOnly) {
      sjis += reading;
      sjis += " /";
      for (const std::string& word : words) {
        sjis += word;
        sjis += '/';
      }
      sjis += '\n';
    }
    // The line after the window takes this one's place.
    if (nextLine(window[i % kWindow])) {
      if (skk) skk->prefetch(window[i % kWindow], false);
      ++taken;
    }
  }
  if (countOnly) {
    out << "readings=" << readingCount << " candidates=" << candidateCount << '\n';
    return;
  }
  auto utf8 = cp932ToUtf8(sjis);
  out << (utf8 ? *utf8 : cp932ToUtf8Escaped(sjis));
}

}  // namespace Tsumiki
