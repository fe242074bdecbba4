// Phonemic analysis: the phoneme inventory of a language of a table with
// the frequency of each phoneme, and the counts of phonemes of two
// languages met in the same words.
//
// Phoneme table "<L>fr.dbf" beside the analysed file, sorted on the phoneme:
// | field   | type | width | meaning                       |
// |---------|------|-------|-------------------------------|
// | <L>     | C    | 5     | the phoneme                   |
// | <L>FREQ | N    | 4     | its number of occurrences     |
//
// Pair-count file "<L1><L2>.fon" (L1 before L2 alphabetically), lines
// ended by CR LF: "<phoneme of L1> <phoneme of L2>: <count in 10 columns>"
// for every pair met, a line "###", then the pairs seen from L2 to L1.
//
// A letter is an ASCII letter or a Cyrillic letter of font 0; the vowels
// are those of VOC.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::compar {

// A phoneme table read back: phonemes with their counts.
struct PhonemeCounts {
  std::vector<std::pair<std::string, long>> phonemes;
  long total = 0;
  long count(const std::string& p) const;
  // " " and every phoneme followed by a blank.
  std::string inventory() const;
};
PhonemeCounts read_phoneme_table(const std::string& table);
// "<L>fr.dbf" beside the analysed file.
std::string phoneme_table(const std::string& file, const std::string& language);

// A vowel phoneme: one beginning with a vowel.
bool is_vowel_phoneme(std::string_view phoneme);

// The phonemes of a text as the first count of a language finds them.
std::vector<std::string> scan_phonemes(std::string_view text);
// SPFILL: " " and the word's phonemes of the inventory (" a b "), each
// followed by a blank; the longest of 4, 3, 2, 1 characters first.
std::string spfill(std::string_view word, std::string_view inventory);
// The phonemes of a split (" a b ").
std::vector<std::string> split_phonemes(std::string_view split);

// Pair counts in the order the pairs were first met.
using PairCounts = std::vector<std::pair<std::string, long>>;
// PHCOUNT: every phoneme of split 1 known to inventory 1 paired with every
// phoneme of split 2 known to inventory 2 of the same class.
void phcount(std::string_view split1, std::string_view split2, std::string_view inventory1,
             std::string_view inventory2, PairCounts& counts);
// Pair counts from a script's array of {pair, count}.
PairCounts pair_counts_from(const xb::Item& list);

// FREQUENC: builds (or, after the user agrees, recounts) "<L>fr.dbf";
// false after a message.
bool frequenc(const std::string& file, const std::string& language);
// MEMCOUNT: writes "<L1><L2>.fon" beside the file.
bool memcount(const std::string& l1, const std::string& l2, const std::string& file);

// LXMPHON: mode 1 the phonemic analysis of two languages of a table,
// mode 2 their correspondences, mode 3 the identification of words.
void lxmphon(int mode);

// Registers LXMPHON, FREQUENC, SPFILL, PHCOUNT and MEMCOUNT.
void registerPhonemeFunctions();

}  // namespace lexmere::compar
