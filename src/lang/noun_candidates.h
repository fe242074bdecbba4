// Noun and adjective candidates of a Russian word form: the endings the
// form may have are stripped and the source forms they leave are proposed,
// each with the (hard-stem) ending it assumes. The confirmer
// (noun_confirmation.h) then keeps those the dictionary knows.
#pragma once

#include "lang/analysis_context.h"

namespace lang {

// NOUN: registers the candidates of the context's form and confirms them.
void analyseNoun(AnalysisContext& ctx);

// The steps of NOUN that scripts reach one by one. SENDN: the candidates of
// a form in "н" (stem + "ный" as the adjectival hypothesis, stem + "ний",
// and a stem in "ин"/"ын" itself with the key "ый").
void registerAdjectivesInN(AnalysisContext& ctx, LegacyView stem);
// SECF: the participle hypothesis of a form in an "и" ending: form + "ый"
// for a short passive participle in "им", else stem + "ий" with the key.
void registerParticipleHypothesis(AnalysisContext& ctx, LegacyView form, LegacyView stem, LegacyView key);
// DOTHEREST: the zero-ending candidates of the context's form when it ends
// in a consonant; a form of the zero-ending list is confirmed at once.
void registerZeroEndingCandidates(AnalysisContext& ctx);

// DEPAL: "ч", "ж", "ш" back to "к", "г", "х"; other letters unchanged.
uchar depalatalize(uchar c);

// Candidate registration (SEND): refused for a source form without a vowel
// and once 44 positions are taken; with `hypothesis` the candidate also
// becomes the adjectival hypothesis.
bool registerCandidate(AnalysisContext& ctx, LegacyView source, LegacyView key, bool fleeting = false,
                       bool hypothesis = false);

}  // namespace lang
