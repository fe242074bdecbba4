// Hypotheses for a Russian word the dictionaries do not know: the morphology
// wizard lets the user pick a source form among the analyser's candidates, the
// stressed vowel, and a grammatical index among generated hypotheses, looks
// at the paradigm and saves the word to the user dictionary.
//
// A hypothesis string is the source form, a blank and the grammatical index,
// for nouns and adjectives followed by "<" + ending string + ">" + "{" +
// code string + "}" (the ending tables, cut for plurals; "<>{}" for an
// indeclinable). Verb hypotheses have no endings part. An "x" in the index
// stands for the accent schema still to be chosen. The first hypothesis is
// always the word itself as an indeclinable: word + " н<0>".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lang/analysis_context.h"

namespace lang {

// The wizard's stage and the 1-based choices made in the earlier stages
// (BUILD_STAGE, BUILD_SOPTION, BUILD_ACCOPTION, BUILD_LOCOPTION).
struct WizardStage {
  int64_t stage = -1;
  int64_t source = 0, accent = 0, hypothesis = 0;
};

struct WizardResult {
  enum class Kind { Nothing, List, Text };
  Kind kind = Kind::Nothing;
  std::vector<LegacyText> list;
  LegacyText text;
};

// The stage's answer for the word from the analyser's candidates: stage 0 the
// source forms, 1 the form stressed on each vowel, 2 the index hypotheses
// left by their paradigms, 3 the chosen one's paradigm, 4 saves it to the
// user dictionary of `directory`.
WizardResult hypothesisStage(const AnalysisContext& ctx, LegacyView word, const WizardStage& stage,
                             const std::string& directory);

// AADDCH: appends the text unless an exactly equal one is in the list.
void addUnique(std::vector<LegacyText>& list, LegacyView text);

// DETTYPE: the stem type of the letter at 1-based position length - offset.
int stemType(LegacyView form, size_t offset, uchar lastLetter);

// NOMINDEX: the index hypothesis of a noun or adjective candidate (two
// alternatives as "{a},{b}", an optional fleeting vowel as "[*]"), or "".
LegacyText nominalIndex(LegacyView source, LegacyView key, bool fleeting);

// BUILDIND: every index the text stands for, as hypotheses of the source
// form appended to the list; answers the list's length.
size_t buildIndexes(LegacyView source, LegacyView indexText, std::vector<LegacyText>& list);

// ADDCASE: the hypothesis with its endings and codes appended.
LegacyText withCases(LegacyView hypothesis);

// BUILDVIND: the verb hypotheses of an infinitive (classes blank-terminated,
// guessed from the infinitive when empty); answers the list's length.
size_t buildVerbIndexes(LegacyView infinitive, LegacyView classes, LegacyView alternation,
                        std::vector<LegacyText>& list);

}  // namespace lang
