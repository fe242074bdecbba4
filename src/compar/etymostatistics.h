// Etymostatistics: the divergence of languages dated from the roots of a
// running text (an etymostatistical file) instead of a basic list.
//
// The table of whole texts "<abc>tall.dbf" (abc: the first three
// characters of the text file's name), beside the text files:
// | # | field | type | width | meaning                                      |
// |---|-------|------|-------|----------------------------------------------|
// | 1 | FILE  | C    | 7 (+) | "AVERAGE", a text file's name, or "TIME"     |
// | 2…| <L>   | N    | 6, 2  | the share p of the text's roots kept by L;   |
// |   |       |      |       | "AVERAGE": mean of the positive shares;      |
// |   |       |      |       | "TIME": the dating of that mean              |
// FILE is wider than 7 when a text's name needs it.
#pragma once

#include <string>

namespace lexmere::compar {

// THEFORMULA: t = 5 × (1 − ln p) / (1 − ln(1 − p)) in thousands of years;
// 0 where the arithmetic gives no finite value.
double the_formula(double p);

// ROOTCALC: the share of the records after record 1 whose field of the
// language is not blank, out of n; with show, the result box (or the
// wrong-input message for a share of 0).
double rootcalc(const std::string& file, const std::string& main, const std::string& language, long n, bool show);

// ROOTMATR: one text processed into the table of whole texts; the table's
// path ("" when it could not be made).
std::string rootmatr(const std::string& file);

// LXMROOT: mode 1 dates one pair, mode 2 processes a whole text.
void lxmroot(int mode);

// Registers LXMROOT, THEFORMULA, ROOTCALC and ROOTMATR.
void registerEtymostatisticsFunctions();

}  // namespace lexmere::compar
