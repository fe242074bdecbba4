// The phonemes of a language found by their text: each gets an id (its
// position in the inventory), a word splits greedily into the ids of its
// phonemes, and each phoneme knows its class (vowel or consonant).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compar/phonemes.h"

namespace lexmere::compar {

class PhonemeInventory {
 public:
  PhonemeInventory() = default;
  explicit PhonemeInventory(const std::vector<std::string>& phonemes);
  // The phonemes of a phoneme table, in its order.
  explicit PhonemeInventory(const PhonemeCounts& counts);
  // From an inventory text: a blank, then every phoneme followed by a blank.
  static PhonemeInventory fromText(std::string_view inventory);

  // The id of a phoneme, which is added when it is new; -1 for "".
  int add(std::string_view phoneme);
  // The id of a phoneme; -1 when it is not in the inventory.
  int find(std::string_view phoneme) const;
  // From the start of the word, the longest of the next 4, 3, 2 or 1
  // characters that is a phoneme is taken; a character that begins none
  // is skipped.
  void split(std::string_view word, std::vector<int>& ids) const;

  const std::string& phoneme(int id) const { return phonemes_[static_cast<size_t>(id)]; }
  bool vowel(int id) const { return vowels_[static_cast<size_t>(id)] != 0; }
  size_t size() const { return phonemes_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<std::string> phonemes_;
  std::vector<char> vowels_;
  // Phonemes of up to seven bytes are found by their bytes packed into a
  // number, which is much cheaper than hashing text (the lookups of every
  // character of every word dominate a phonemic analysis); longer ones by
  // their text.
  std::unordered_map<uint64_t, int> shortIds_;
  std::unordered_map<std::string, int, Hash, std::equal_to<>> longIds_;
  size_t longest_ = 0;  // no longer piece of a word needs looking up
};

}  // namespace lexmere::compar
