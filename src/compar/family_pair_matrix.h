// The matrix of two related families, "<a>-<b>.dbf": every language of
// family a dated with every language of family b through the families'
// link files, the cells within one family copied from its own calc matrix.
#pragma once

#include <string>

namespace lexmere::compar {

// CRETWO: creates "<a>-<b>.dbf" (in a's folder) with a row and a field per
// language of a, then of b; "" after the duplicate-language message.
std::string cretwo(const std::string& a, const std::string& b);

// TWOCOUNT: the command "All languages in two families": mode 1 every
// pair, mode 2 the pairs of one language.
void twocount(int mode);

// Registers CRETWO and TWOCOUNT.
void registerFamilyPairFunctions();

}  // namespace lexmere::compar
