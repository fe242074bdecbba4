// Phonetic correspondences: for a phoneme of one language, the phonemes of
// the other language that stand in the same words distinctly more often
// than their frequency predicts (a deviation test over the pair counts of
// "<L1><L2>.fon").
//
// Correspondence table "<fam>corr.dbf" beside the analysed file: one C 10
// field per pair of languages, named by the two names in alphabetical
// order; each record holds one correspondence "<phoneme of the first> :
// <phoneme of the second>".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "compar/phonemes.h"

namespace lexmere::compar {

// The probable correspondences in the other language of phoneme k, from
// the pair counts "k p" → count of the direction and the deviation d;
// nothing with the reason ("rare": counted 3 times or less, "none").
struct Correspondences {
  std::vector<std::string> candidates;
  bool rare = false;
};
Correspondences find_correspondences(const std::string& k, const PhonemeCounts& own, const PhonemeCounts& other,
                                     const std::vector<std::pair<std::string, long>>& pairs, double d);

// CORRESPOND: the command over two languages of a table.
void correspond(const std::string& file, const std::string& l1, const std::string& l2, const std::string& first,
                const std::string& second);

// Registers CORRESPOND and RECHERCH.
void registerCorrespondenceFunctions();

}  // namespace lexmere::compar
