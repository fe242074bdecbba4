/*
 * Gives each distinct phoneme text an id in order of first addition and records whether it is a
 * vowel. Lookups use a packed 64-bit key for texts of up to seven bytes and a map keyed by text
 * for longer ones. split uses find to cut a word greedily into ids. All storage goes through add,
 * which keeps both maps, phonemes_, vowels_ and longest_ in step.
 */
#include "compar/phoneme_inventory.h"

#include <algorithm>


namespace lexmere::compar {

namespace {

// The bytes of a text of at most seven bytes below a byte holding its
// length: distinct texts give distinct numbers.
bool packed(std::string_view text, uint64_t& key) {
  // Seven bytes plus the length byte fill the 64 bits: "ab" packs to 0x026162, and the leading
  // length keeps "a" (0x0161) and "\0a" (0x020061) apart.
  if (text.size() > 7) return false;
  key = text.size();
  for (char c : text) key = key << 8 | static_cast<unsigned char>(c);
  return true;
}

}  // namespace

PhonemeInventory::PhonemeInventory(const std::vector<std::string>& phonemes) {
  for (const std::string& p : phonemes) add(p);
}

int PhonemeInventory::add(std::string_view phoneme) {
  if (phoneme.empty()) return -1;
  int id = find(phoneme);
  if (id >= 0) return id;
  id = static_cast<int>(phonemes_.size());
  uint64_t key = 0;
  if (packed(phoneme, key)) shortIds_.emplace(key, id);
  else longIds_.emplace(std::string(phoneme), id);
  phonemes_.emplace_back(phoneme);
  vowels_.push_back(is_vowel_phoneme(phoneme) ? 1 : 0);
  // longest_ is capped at 4, so split never tries pieces longer than 4 bytes; a longer phoneme is
  // still found by find but is never produced by split.
  longest_ = std::min<size_t>(std::max(longest_, phoneme.size()), 4);
  return id;
}

PhonemeInventory::PhonemeInventory(const PhonemeCounts& counts) {
  std::vector<std::string> phonemes;
  for (const auto& [p, n] : counts.phonemes) phonemes.push_back(p);
  *this = PhonemeInventory(phonemes);
}

PhonemeInventory PhonemeInventory::fromText(std::string_view inventory) {
  return PhonemeInventory(split_phonemes(inventory));
}

int PhonemeInventory::find(std::string_view phoneme) const {
  uint64_t key = 0;
  if (packed(phoneme, key)) {
    auto it = shortIds_.find(key);
    return it == shortIds_.end() ? -1 : it->second;
  }
  auto it = longIds_.find(phoneme);
  return it == longIds_.end() ? -1 : it->second;
}

void PhonemeInventory::split(std::string_view word, std::vector<int>& ids) const {
  ids.clear();
  size_t i = 0;
  while (i < word.size()) {
    size_t len = std::min(longest_, word.size() - i);
    int id = -1;
    // Example: with "t", "ts" and "s" known, "tsa" tries "ts" first and takes it, then finds
    // nothing at "a" and skips that byte. With an empty inventory, longest_ is 0 and every byte is
    // skipped.
    for (; len >= 1 && (id = find(word.substr(i, len))) < 0; --len) {
    }
    if (id >= 0) {
      ids.push_back(id);
      i += len;
    } else {
      ++i;
    }
  }
}

}  // namespace lexmere::compar
