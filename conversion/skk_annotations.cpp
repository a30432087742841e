#include "conversion/skk_annotations.h"

#include "text/sjis_char.h"

namespace Tsumiki {

void dropAnnotations(std::string& sjis) {
  const size_t n = sjis.size();
  size_t to = 0;
  bool lineStart = true;
  bool inReading = false;  // before the first space of an entry line
  bool inCandidates = false;
  bool skipping = false;  // inside an annotation
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(sjis[i]);
    if (c == '\n') {
      lineStart = true;
      inReading = inCandidates = skipping = false;
      sjis[to++] = static_cast<char>(c);
      continue;
    }
    if (lineStart) {
      lineStart = false;
      // Comments, and lines without a reading, are read by other rules: left as they are.
      inReading = c != ';' && c != ' ';
    }
    if (isSjisLeadByte(c) && i + 1 < n) {
      // A lead byte and whatever follows it.
      if (!skipping) {
        sjis[to++] = static_cast<char>(c);
        sjis[to++] = sjis[i + 1];
      }
      ++i;
      continue;
    }
    if (inReading && c == ' ') {
      inReading = false;
      inCandidates = true;
    } else if (inCandidates && c == ';') {
      skipping = true;
    } else if (c == '/') {
      skipping = false;
    }
    if (!skipping) sjis[to++] = static_cast<char>(c);
  }
  sjis.resize(to);
}

}  // namespace Tsumiki
