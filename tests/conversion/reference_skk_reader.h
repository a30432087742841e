// A deliberately plain reading of SKK dictionary text into an ordered map, line for line the
// byte rules, to check the compact table against.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Tsumiki {

using ReferenceTable = std::map<std::string, std::vector<std::string>>;

inline void referenceSkkRead(const std::string& file, ReferenceTable& entries) {
  std::string bytes;  // text mode first
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n') continue;
    bytes += file[i];
  }
  std::string key, candidate;
  std::string* target = &key;
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x80) {
      *target += bytes[i];
      if (i + 1 < bytes.size()) *target += bytes[++i];
    } else if (c == '\n') {
      target = &key;
      key.clear();
      candidate.clear();
    } else if (c == '/') {
      auto entry = entries.find(key);
      if (!candidate.empty() && entry != entries.end()) entry->second.push_back(candidate);
      candidate.clear();
    } else if (c == ' ') {
      entries.emplace(key, std::vector<std::string>());
      target = &candidate;
    } else if (c == ';' && key.empty()) {
      while (++i < bytes.size() && bytes[i] != '\n')
        if (bytes[i] == '\0') return;
    } else {
      *target += bytes[i];
    }
  }
}

}  // namespace Tsumiki
