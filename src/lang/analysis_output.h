// What the analyser gives back for its confirmed readings: analysis lines
// (or paradigms) for the text driver and the morphology display, and
// readings for the sentence parser.
#pragma once

#include <vector>

#include "lang/analysis_context.h"
#include "lang/word_analyser.h"

namespace lang {

struct LineOptions {
  LegacyView separator;
  bool showIndex = false;       // " [information] " after the source form
  bool paradigms = false;       // paradigm texts instead of analysis lines
  bool rawInformation = false;  // paradigm mode: the dictionary information
  bool firstOnly = false;       // stop after the first analysis
};

// The lines of the confirmed noun readings joined by the separator, the last
// one removed, accents converted for display.
LegacyText analysisLines(const AnalysisContext& ctx, const LineOptions& options);

// A form found only in the irregular table: source form + " [" + line + " ]"
// + " " + codes; with the separator CR LF the whole paradigm instead.
LegacyText irregularOnlyText(const NounCandidate& reading, const LineOptions& options);

// Appends one reading per case code of each confirmed noun reading; answers
// whether a reading counts as a verb (ISVERB).
bool appendReadings(const AnalysisContext& ctx, LegacyView formAsPassed, std::vector<Reading>& readings);

// Splits a case-code list into readings, each code refining a copy of the
// previous reading. "Indecl." stands for the twelve codes of every case.
void expandCaseCodes(LegacyView codes, Reading base, std::vector<Reading>& readings);

}  // namespace lang
