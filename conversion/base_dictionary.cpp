#include "conversion/base_dictionary.h"

#include <utility>

namespace Tsumiki {
namespace {

// A copy of the list, taken when the cursor is made.
class ListCursor : public TCandidateCursor {
 public:
  explicit ListCursor(std::vector<std::string> words) : words(std::move(words)) {}
  bool next(std::string& word) override {
    if (position == words.size()) return false;
    word = std::move(words[position++]);
    return true;
  }

 private:
  std::vector<std::string> words;
  std::size_t position = 0;
};

}  // namespace

TCandidateCursor::~TCandidateCursor() = default;

TBaseDictionary::~TBaseDictionary() = default;

std::unique_ptr<TCandidateCursor> TBaseDictionary::candidates(const std::string& reading) {
  return std::make_unique<ListCursor>(search(reading));
}

}  // namespace Tsumiki
