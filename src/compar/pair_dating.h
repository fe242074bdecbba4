// Dating one pair of languages from the menu: the pair dating with its
// prompts and result box (TALLY_UI), and the commands "Two languages in
// one family" and "Two languages in two families".
#pragma once

#include <string>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::compar {

// TALLY_UI(families, language 1, language 2[, show][, areas]): asks for a
// missing date of fixation, refuses a pair without a share, runs TALLY
// and (show) shows the result box, offering details unless areas were
// given; the box names a filter the wordlist was read under. {NIL, NIL}
// when the pair was not dated.
xb::Item tally_ui(const xb::Item& families, const std::string& lang1, const std::string& lang2, bool show,
                  const xb::Item& areas);

// The text of the result box (without the details question); the
// quotient line is shown for the Experimental method.
std::string result_box_text(const std::string& lang1, const std::string& lang2, double rawShare, double t,
                            bool quotient);

// The language fields of the table in the current area: fields 3, 5, 7, ...
std::vector<std::string> wordlist_languages();

// The commands 2354 and 2355.
void date_two_languages_one_family();
void date_two_languages_two_families();

// Registers TALLY_UI.
void registerPairDatingFunctions();

}  // namespace lexmere::compar
