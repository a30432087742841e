// Kana conversion: hiragana to katakana, plain to voiced and to semi-voiced kana.
#pragma once

#include <boost/shared_ptr.hpp>
#include <map>
#include <string>

namespace Tsumiki {

// Converts Shift_JIS text character by character through three fixed tables; characters
// without an entry pass through unchanged. Immutable after construction, so one instance
// serves every user (see kanaChange()).
class TKanaChange {
 public:
  using Table = std::map<std::string, std::string>;

  TKanaChange();

  std::string ToKatakana(std::string text) const;
  std::string ToDakuon(std::string text) const;
  std::string ToHanDakuon(std::string text) const;

  const Table& getKatakanaTable() const { return katakanaTable; }
  const Table& getDakuonTable() const { return dakuonTable; }
  const Table& getHanDakuonTable() const { return hanDakuonTable; }

 private:
  static void build(Table& table, const std::string& keys, const std::string& values);
  static std::string Convert(const std::string& text, const Table& table);

  Table katakanaTable;
  Table dakuonTable;
  Table hanDakuonTable;
  std::string hiraganaList;
  std::string katakanaList;
  std::string plainList;
  std::string dakuonList;
  std::string hanDakuonList;
};

// The shared kana converter: created during static initialisation, lives until exit.
const boost::shared_ptr<TKanaChange>& kanaChange();

}  // namespace Tsumiki
