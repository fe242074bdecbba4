// Noun and adjective candidates of a Russian word form: the endings the
// form may have are stripped and the source forms they leave are proposed,
// each with the (hard-stem) ending it assumes. The confirmer
// (noun_confirmation.h) then keeps those the dictionary knows.
#pragma once

#include "lang/analysis_context.h"

namespace lang {

// NOUN: registers the candidates of the context's form and confirms them.
void analyseNoun(AnalysisContext& ctx);

// DEPAL: "ч", "ж", "ш" back to "к", "г", "х"; other letters unchanged.
uchar depalatalize(uchar c);

// Candidate registration (SEND): refused for a source form without a vowel
// and once 44 positions are taken; with `hypothesis` the candidate also
// becomes the adjectival hypothesis.
bool registerCandidate(AnalysisContext& ctx, LegacyView source, LegacyView key, bool fleeting = false,
                       bool hypothesis = false);

}  // namespace lang
