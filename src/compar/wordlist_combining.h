// "Combining wordlists": the wordlists of several subordinate families
// merged into one wordlist of the parent level, their root numbers
// translated to the parent's etymon numbers (−99 where none is found).
#pragma once

#include <string>
#include <vector>

namespace lexmere::compar {

// COMBLISTS with its sources given: the combined wordlist written to
// target; false after a message.
bool combine_wordlists(const std::vector<std::string>& sources, const std::string& target);

// COMBLISTS([stems or secondary file][, target]): the command.
bool comblists(const std::vector<std::string>& sources, const std::string& target);

// Registers COMBLISTS.
void registerWordlistCombiningFunctions();

}  // namespace lexmere::compar
