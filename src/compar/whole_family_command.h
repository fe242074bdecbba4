// The command "All languages in one family": the family matrix of a
// wordlist, and with "Show tree" its genealogy (with bootstrap values when
// asked for) drawn in a tree box.
#pragma once

#include <string>

namespace lexmere::compar {

// ONECOUNT_UI: without a wordlist the form and the whole command; with
// one, the calc matrix with the current settings and nothing drawn.
void onecount_ui(const std::string& wordlist = "");

// Registers ONECOUNT_UI.
void registerWholeFamilyFunctions();

}  // namespace lexmere::compar
