/*
 * Serialises the text, index and load notes of a set of dictionary files into one flat byte image,
 * and turns such an image, once mapped, back into pointers and views without copying the tables.
 * skkCacheBytes lays the sections out one after another and skkCachePath derives the file name
 * from the key. openSkkCache goes the other way: header first, then section bounds, source stamps,
 * notes, line spans and index, giving nullptr at the first mismatch. Writer and reader share
 * Header and the 8-byte padding, so a change to one side needs the other changed and kVersion
 * raised.
 */
#include "conversion/skk_cache.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Tsumiki {
namespace {

// Bumped whenever the layout below, the line reader's rules or the index's hash change: a
// cache of another version is made again.
constexpr uint64_t kVersion = 1;
constexpr char kMagic[8] = {'T', 'S', 'K', 'K', 'C', 'A', 'C', 'H'};
// Stored in native order: a machine of the opposite byte order reads it back as
// 0x0807060504030201, and the cache is refused.
constexpr uint64_t kByteOrder = 0x0102030405060708ull;

// A byte range of the file, with the offset counted from the file's start. The size leaves out the
// padding that follows.
struct Section {
  uint64_t offset;
  uint64_t size;
};

// Copied to and from the file as raw memory. Its members are 8-byte integers and one 8-byte array,
// so no padding with undefined content gets in, and its size is a multiple of 8.
struct Header {
  char magic[8];
  uint64_t byteOrder;
  uint64_t version;
  uint64_t total;  // the file's size
  uint64_t encoding;
  uint64_t dropNotes;
  uint64_t fileCount;
  uint64_t noteCount;
  uint64_t lineCount;
  uint64_t readings;
  uint64_t candidates;
  Section sources;  // per file: device, inode, size, time, path length, path (padded to 8)
  Section notes;    // per note: check-only flag, length, text (padded to 8)
  Section bytes, copies, lines, slots, next;
};

// Fills up to the next multiple of 8: 13 bytes get 3 zeros, while 16 get none, thanks to the outer
// % 8.
void pad(std::string& out) { out.append((8 - out.size() % 8) % 8, '\0'); }

void put(std::string& out, uint64_t value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Pads before taking the offset, so each section starts on a multiple of 8. With 200 bytes in
// `out`, 13 bytes of data give {200, 13}, and the next section starts at 216.
Section append(std::string& out, const void* data, size_t size) {
  pad(out);
  const Section section{out.size(), size};
  if (size > 0) out.append(static_cast<const char*>(data), size);
  return section;
}

// Reads the fields of a section one by one, never past its end.
class Reader {
 public:
  // The section must have passed within() first: substr throws when the offset lies past the
  // file's end.
  Reader(std::string_view file, const Section& section)
      : data(file.substr(section.offset, section.size)) {}
  bool number(uint64_t& value) {
    // `at` never exceeds the size, so this subtraction cannot wrap.
    if (data.size() - at < sizeof value) return false;
    std::memcpy(&value, data.data() + at, sizeof value);
    at += sizeof value;
    return true;
  }
  bool text(uint64_t length, std::string_view& value) {
    // Compared with what is left, not as `at + length`, which a huge stored length could overflow.
    if (length > data.size() - at) return false;
    value = data.substr(at, length);
    at += length;
    // Skips the padding put by pad(). The min keeps `at` inside a section that ends without it.
    at = std::min(data.size(), at + (8 - at % 8) % 8);
    return true;
  }

 private:
  std::string_view data;
  size_t at = 0;
};

// The offset is compared before it is subtracted, so nothing wraps: with a total of 300, offset
// 296 and size 8 fail because only 4 bytes are left. `unit` demands whole elements.
bool within(const Section& section, uint64_t total, uint64_t unit) {
  return section.offset % 8 == 0 && section.offset <= total &&
         section.size <= total - section.offset && section.size % unit == 0;
}

// The kCopied bit of the offset says which of the two texts the span points into; the remaining
// bits are the position there. An empty span at the very end passes.
bool spanWithin(TSkkSpan span, size_t bytes, size_t copies) {
  const size_t size = span.offset & TSkkText::kCopied ? copies : bytes;
  const size_t offset = span.offset & ~TSkkText::kCopied;
  return offset <= size && span.length <= size - offset;
}

// Takes the hash so far, so that several strings can be chained into one value.
uint64_t fnv(uint64_t hash, std::string_view bytes) {
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
  return hash;
}

}  // namespace

std::string skkCachePath(const std::string& folder, const TSkkCacheKey& key) {
  uint64_t hash = 0xcbf29ce484222325ull;
  hash = fnv(hash, std::string(1, char('0' + int(key.encoding))) + (key.dropNotes ? "d" : "k"));
  // The zero byte after each name keeps the lists {"ab", "c"} and {"a", "bc"} apart. Two keys that
  // still share a hash share a path, but openSkkCache compares the names themselves.
  for (const std::string& file : key.files) hash = fnv(fnv(hash, file), std::string_view("\0", 1));
  char name[40];
  std::snprintf(name, sizeof name, "/skk-%016llx.cache", static_cast<unsigned long long>(hash));
  return folder + name;
}

// `stamps` must hold one entry per file of the key, in the same order.
std::string skkCacheBytes(const TSkkCacheKey& key, const std::vector<FileStamp>& stamps,
                          const TSkkText& text, const TSkkIndex& index, size_t candidates,
                          const std::vector<TLoadNote>& notes) {
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.byteOrder = kByteOrder;
  header.version = kVersion;
  header.encoding = uint64_t(key.encoding);
  header.dropNotes = key.dropNotes;
  header.fileCount = key.files.size();
  header.noteCount = notes.size();
  header.lineCount = text.lineCount();
  const TSkkIndex::Stored stored = index.stored();
  header.readings = stored.readings;
  header.candidates = candidates;
  // Room for the header, which is filled in last: the section offsets and the total are known only
  // once everything has been appended.
  std::string out(sizeof header, '\0');
  std::string part;
  for (size_t i = 0; i < key.files.size(); ++i) {
    put(part, stamps[i].device);
    put(part, stamps[i].inode);
    put(part, uint64_t(stamps[i].size));
    put(part, uint64_t(stamps[i].modifiedNs));
    put(part, key.files[i].size());
    part += key.files[i];
    pad(part);
  }
  header.sources = append(out, part.data(), part.size());
  part.clear();
  for (const TLoadNote& note : notes) {
    put(part, note.checkOnly);
    put(part, note.text.size());
    part += note.text;
    pad(part);
  }
  header.notes = append(out, part.data(), part.size());
  header.bytes = append(out, text.allBytes().data(), text.allBytes().size());
  header.copies = append(out, text.allCopies().data(), text.allCopies().size());
  // Without lines there is no line(0) to take the address of; append() skips a null pointer of
  // size 0.
  header.lines =
      append(out, text.lineCount() ? &text.line(0) : nullptr, text.lineCount() * sizeof(TSkkLine));
  header.slots = append(out, stored.slots, stored.slotCount * sizeof(uint64_t));
  header.next = append(out, stored.next, stored.nextCount * sizeof(uint32_t));
  header.total = out.size();
  std::memcpy(&out[0], &header, sizeof header);
  return out;
}

std::unique_ptr<TSkkCache> openSkkCache(const std::string& path, const TSkkCacheKey& key,
                                        const std::vector<FileStamp>& stamps) {
  std::string why;
  std::unique_ptr<MappedFile> file = MappedFile::openPrivate(path, why);
  if (!file) return nullptr;
  const std::string_view all = file->bytes();
  Header header;
  if (all.size() < sizeof header) return nullptr;
  std::memcpy(&header, all.data(), sizeof header);
  const uint64_t total = all.size();
  // The bounds must hold before any section is touched below. The multiple-of-8 offsets also keep
  // the casts to lines, slots and chain entries aligned, and texts shorter than kCopied leave that
  // bit free as a flag.
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.byteOrder != kByteOrder ||
      header.version != kVersion || header.total != total ||
      header.encoding != uint64_t(key.encoding) || header.dropNotes != uint64_t(key.dropNotes) ||
      header.fileCount != key.files.size() || !within(header.sources, total, 8) ||
      !within(header.notes, total, 8) || !within(header.bytes, total, 1) ||
      !within(header.copies, total, 1) || !within(header.lines, total, sizeof(TSkkLine)) ||
      !within(header.slots, total, sizeof(uint64_t)) ||
      !within(header.next, total, sizeof(uint32_t)) ||
      header.lines.size / sizeof(TSkkLine) != header.lineCount ||
      header.bytes.size >= TSkkText::kCopied || header.copies.size >= TSkkText::kCopied)
    return nullptr;

  // Made from these very files, as they are now.
  Reader sources(all, header.sources);
  // Signed sizes and times are compared in the unsigned form they were written in. Names are
  // compared in order too, since the order of the files decides the order of the lines.
  for (size_t i = 0; i < key.files.size(); ++i) {
    uint64_t device, inode, size, time, length;
    std::string_view name;
    if (!sources.number(device) || !sources.number(inode) || !sources.number(size) ||
        !sources.number(time) || !sources.number(length) || !sources.text(length, name))
      return nullptr;
    const FileStamp& now = stamps[i];
    if (!now.exists || device != now.device || inode != now.inode || size != uint64_t(now.size) ||
        time != uint64_t(now.modifiedNs) || name != key.files[i])
      return nullptr;
  }
  auto cache = std::make_unique<TSkkCache>();
  Reader notes(all, header.notes);
  // The count comes from the file, but a huge one does no harm: each round uses up at least 16
  // bytes of the section or returns.
  for (uint64_t i = 0; i < header.noteCount; ++i) {
    uint64_t checkOnly, length;
    std::string_view text;
    if (!notes.number(checkOnly) || !notes.number(length) || !notes.text(length, text) ||
        checkOnly > 1)
      return nullptr;
    cache->notes.push_back(TLoadNote{std::string(text), checkOnly == 1});
  }

  cache->bytes = all.substr(header.bytes.offset, header.bytes.size);
  cache->copies = all.substr(header.copies.offset, header.copies.size);
  cache->lines = reinterpret_cast<const TSkkLine*>(all.data() + header.lines.offset);
  cache->lineCount = header.lineCount;
  // Checked once here for every line, so that lookups can follow a span without testing it again.
  for (size_t i = 0; i < cache->lineCount; ++i) {
    const TSkkLine& line = cache->lines[i];
    if (!spanWithin(line.key, cache->bytes.size(), cache->copies.size()) ||
        !spanWithin(line.run, cache->bytes.size(), cache->copies.size()))
      return nullptr;
  }
  cache->index =
      TSkkIndex::Stored{reinterpret_cast<const uint64_t*>(all.data() + header.slots.offset),
                        header.slots.size / sizeof(uint64_t),
                        reinterpret_cast<const uint32_t*>(all.data() + header.next.offset),
                        header.next.size / sizeof(uint32_t), header.readings};
  // Run before any lookup, since a table without a free slot or a chain that turns back would make
  // a search loop forever.
  if (!TSkkIndex::checkStored(cache->index, cache->lineCount)) return nullptr;
  cache->candidates = header.candidates;
  // The views and pointers above lead into this mapping, so it must live as long as they do.
  // Moving the unique_ptr leaves the mapping where it is; on the earlier returns it is released
  // with `file`.
  cache->file = std::move(file);
  return cache;
}

}  // namespace Tsumiki
