// The stability list of the basic wordlists: 110 English meanings in list
// order, each with its stability rank (1 = the most stable) in the
// 110-item list and, for the first 100, in the 100-item list.
//
// A user may replace the ranks with "swadesh.dbf" (the program directory,
// else the DICTIONARY directory), read once per run, fields by position:
//
// | field | type      | meaning                                      |
// |-------|-----------|----------------------------------------------|
// | 1     | character | the meaning word (must equal the built-in)   |
// | 2     | numeric   | rank in the 100-item list (records 1-100)    |
// | 3     | numeric   | rank in the 110-item list                    |
//
// exactly 110 records in list order. Each record is checked by itself; a
// bad record keeps the built-in ranks of its meaning.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexmere::compar {

struct StabilityEntry {
  std::string word;
  int rank = 0;
};

constexpr int kLongList = 110;
constexpr int kShortList = 100;

// The meaning words of the 110-item list in list order (the order in which
// new wordlists are filled).
const std::vector<std::string>& meaningWords();

// The list of a length: 110 the 110-item list, anything else the 100-item
// list. Loads "swadesh.dbf" on the first call of the run.
const std::vector<StabilityEntry>& stabilityList(int length);
// The list of the current list length (glotto_settings.h).
const std::vector<StabilityEntry>& listInUse();

// LEXRANGE: the rank of a meaning word in the list in use, after
// normalising it; twice the list length when the word is not in the list.
int lexRange(std::string_view word);
// LEXWEIGHT: twice the list length minus LEXRANGE.
int lexWeight(std::string_view word);
// SUMSWAD: the sum of the weights of the list in use.
long sumSwad();
// ISRANGE: LEXRANGE above 0 and not above the limit.
bool isRange(std::string_view word, int limit);
// RANGEFROMWORD: the rank of the word cut at its first blank (no lower
// casing, no style codes removed); 0 for a word not in the list.
int rangeFromWord(std::string_view word);
// WORDFROMRANGE: the word of that rank in the list in use; "" for none.
std::string wordFromRange(int rank);
// IS35: the trimmed word is one of the 35 core meanings.
bool is35(std::string_view word);

// Forgets the ranks read from "swadesh.dbf" so that the next use reads it
// again (tests).
void resetStabilityList();

// Registers SWADESH, LEXRANGE, ISRANGE, LEXWEIGHT, SUMSWAD, RANGEFROMWORD,
// WORDFROMRANGE, IS35 and SWADARR.
void registerStabilityFunctions();

}  // namespace lexmere::compar
