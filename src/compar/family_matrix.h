// Family matrices: every pair of a family's languages dated at once into
// a square table "<fam>calc.dbf" (shares above the diagonal, rate and index
// below) or "<fam>rpt.dbf" (raw shares above, dates below).
#pragma once

#include <string>

#include "runtime/core/item.h"

namespace lexmere::compar {

// ONECOUNT: fills the family matrix of a wordlist (an etymological file for
// the method Root); true when every pair was computed.
bool onecount(const std::string& wordlist, bool dates, const std::string& directory, const xb::Item& report);

// CREONE: creates the matrix of a wordlist with one row per language; the
// path of the new table, "" when it could not be made.
std::string creone(const std::string& wordlist, bool dates, const std::string& directory = "");

// FAMILYNAME: the trimmed, upper-cased FAMILY of the first record of
// "<stem>1.dbf".
std::string family_name(const std::string& stem);

// The matrix's description for its .inf (key DBINFO).
std::string matrix_description(const std::string& wordlist, bool dates);

// Registers ONECOUNT, CREONE and FAMILYNAME.
void registerFamilyMatrixFunctions();

}  // namespace lexmere::compar
