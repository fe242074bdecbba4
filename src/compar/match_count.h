// Counting the meanings that two languages of a wordlist express with
// cognate words (COIN, MATCHING), through the link files of two families
// (KOIN), and the shared roots of an etymological file (E_TALLY).
//
// The wordlist walk starts at record 2 and reads the records in file
// order. A meaning group is the run of consecutive records with one
// NUMBER (synonyms); per group and language the positive <L>NUM values are
// its roots, a negative one marks "no data". A group lacking data in one
// language with no roots in either is a zero and leaves the count; a group
// with roots in one language only is wrong input.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/error.h"
#include "runtime/core/item.h"

namespace lexmere::compar {

// The wrong-input warning's Abort, and wrong input in a run without
// windows: the count is abandoned, and with it the command around it.
struct CountAbandoned : xb::Break {};

// While one lives, an abandoned count ends the comparative command that
// holds it (the family matrix, a command of the comparative menu). Without
// one, a counting function that a script called returns its failure value
// and the script goes on.
class CommandAroundCounts {
 public:
  CommandAroundCounts();
  ~CommandAroundCounts();
  CommandAroundCounts(const CommandAroundCounts&) = delete;
  CommandAroundCounts& operator=(const CommandAroundCounts&) = delete;
};

// Runs a script-level counting function: an abandoned count gives the
// failure value, unless a command is around it (then it goes on up).
xb::Item unless_count_abandoned(const std::function<xb::Item()>& count, const xb::Item& failure);

// COIN on the wordlist of the current area: the share of matched meanings
// (a half match counts one half), at most 1. Sets the last index and, for
// the Experimental method, the current rate. Nothing, after a message,
// when the pair leaves no meaning to compare. The report block gets the
// filter line (filter_note.h) first when the wordlist is read under a
// filter. Wrong input may abandon the count (CountAbandoned).
std::optional<double> coin(std::string_view lang1, std::string_view lang2, const xb::Item& reportBlock = {});

// MATCHING: the detailed report (with the filter line after the languages
// when the wordlist is read under a filter), or with quiet the share
// (nothing after a message when no meaning is left to compare). With AUTO
// on, cognate classes come from STRICTCOMP on the words instead of the
// root numbers.
xb::Item matching(std::string_view lang1, std::string_view lang2, bool quiet);

// KOIN: the share of the link files of two families in the areas
// {link 1, link 2, wordlist 1, wordlist 2}; nothing, after a message, when
// every record is a zero.
std::optional<double> koin(std::string_view lang1, std::string_view lang2, const xb::Item& areas);

// E_TALLY on the etymological file of the current area: the share of the
// roots present in both languages among those present in either, times
// the correction factors of their dates of fixation; nothing, after a
// message, when neither language has a root.
std::optional<double> etymologicalShare(std::string_view lang1, std::string_view lang2);

// Registers COIN, MATCHING, KOIN and E_TALLY.
void registerMatchFunctions();

}  // namespace lexmere::compar
