// The Russian word analyser (RMORPH): one word form is matched against the
// irregular paradigm table and then analysed by ending stripping; each
// candidate source form is confirmed in the dictionary block or in the user
// dictionary.
//
// The result depends on what the caller asked for: a verdict, analysis
// lines, readings, or paradigms (analysis_output.h).
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "lang/analysis_context.h"
#include "lang/dictionary_installation.h"
#include "lang/hypotheses.h"

namespace lang {

// One analysis of a word as the sentence parser reads it:
//   1 form as passed   2 source form   3 part of speech   4 gender
//   5 animacy          6 aspect        7 transitivity     8 case
//   9 number          10 voice        11 mood            12 tense
//  13 person          14 relations    15 dictionary information
using Reading = std::array<LegacyText, 15>;

struct AnalyserRequest {
  LegacyText word;  // lower case, legacy code page
  OutputMode mode = OutputMode::Verdict;
  LegacyText separator;               // Lines: between the lines
  bool showIndex = false;             // Lines: " [information] " after the source form
  bool paradigms = false;             // Lines: paradigms instead of analysis lines
  bool rawInformation = false;        // TRANSINF: paradigm mode gives the information
  bool validityCheck = false;         // CONTMRPH
  std::optional<LegacyText> dictionaryLine;  // used instead of the dictionary
  WizardStage wizard;                 // stage 0 or more: the wizard's answer instead
};

struct AnalyserResult {
  enum class Kind { Invalid, NoAnalysis, Done };
  Kind kind = Kind::Done;
  bool success = false;        // SUCCESS (and the verdict)
  bool verbReading = false;    // ISVERB
  bool reflexiveParticiple = false;  // REFLEX
  LegacyText text;             // Lines
  std::vector<Reading> readings;
  std::optional<WizardResult> wizard;
};

// The case codes of a participle's adjective ending: those of the
// context's adjectival hypothesis when the participle is that hypothesis,
// else the nominative's.
LegacyText participleCaseCodes(const AnalysisContext& ctx, LegacyView participle);

AnalyserResult analyseWord(const AnalyserRequest& request,
                           DictionaryInstallation& installation = DictionaryInstallation::process());

}  // namespace lang
