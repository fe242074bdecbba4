// Glottochronological dating: the time depth of a pair of languages from
// the share of cognates, corrected for lists fixed in earlier centuries,
// and its calendar year. Time depths are in thousands of years before
// 1950; dates of fixation in centuries (20 the present).
//
//   Swadesh:       t = ln(S·k1·k2) / (−2r)
//   other methods: t = √( ln(S·k1·k2) / (−2r·√(I·k1·k2)) )
//
// S the share, k1 and k2 the correction factors, r the current rate, I the
// last index (the share, or the range index of the Experimental method).
#pragma once

#include <optional>
#include <string>

#include "runtime/core/item.h"

namespace lexmere::compar {

// CORRVALUE: the correction factor of a list fixed in century c (its
// integer part); 1 for the 20th century. Nothing, after a message, while
// the current rate is not positive.
std::optional<double> correctionFactor(double century);
// THEYEAR: INT((1.95 − t) × 1000).
long theYear(double t);
// YEARADBC: the absolute year and " A.D." (years ≥ 0) or " B.C.".
std::string yearAdBc(long year);

// TALLY(families, language 1, language 2[, quiet = .T.][, areas][, raw =
// .F.][, report block]) → {share, date, raw share} or {NIL, NIL}. The
// report ends with the filter line (filter_note.h) when the wordlist was
// read under a filter.
xb::Item tally(const xb::Item& families, const std::string& lang1, const std::string& lang2, bool quiet,
               const xb::Item& areas, bool raw, const xb::Item& reportBlock);

// Registers CORRVALUE, THEYEAR, YEARADBC and TALLY.
void registerDatingFunctions();

}  // namespace lexmere::compar
