// Interfamiliar processing: the root numbers of a family's wordlist
// translated to the etymon numbers of the ancestor (PRNUM of the family's
// etymological file) into the family's link file "<fam>1.dbf", which the
// two-family dating reads.
//
// Link file "<fam>1.dbf", always 100 records (meanings 1 … 100):
// | field     | type | width | meaning                                     |
// |-----------|------|-------|---------------------------------------------|
// | NUMBER    | N    | 3     | the meaning number                          |
// | <L>NUM1   | N    | 4     | first root of the meaning, translated       |
// | <L>NUM2   | N    | 4     | second root, translated (0: none)           |
// | FAMILY    | C    | 50    | record 1: the ancestor family's name        |
#pragma once

#include <string>

namespace lexmere::compar {

// The link file made anew for every language of the family's calc matrix;
// false after a message (an input error keeps the records written so far).
bool link_all_languages(const std::string& wordlist, const std::string& ancestor);
// ONETRANSF: one language's columns of an existing link file recomputed.
bool onetransf(const std::string& wordlist, const std::string& language);

// INTERFAMILIAR: the command "Processing wordlists".
void interfamiliar();

// Registers INTERFAMILIAR and ONETRANSF.
void registerInterfamiliarFunctions();

}  // namespace lexmere::compar
