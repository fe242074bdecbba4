// Verb candidates of a Russian word form: the reflexive ending is removed,
// a participle is mapped to a finite form, the ending is classified (mood,
// tense, person, number, gender) and the infinitives the stem may belong to
// are proposed, each with the conjugation classes it could have. The
// confirmer (verb_confirmation.h) keeps those the dictionary knows.
#pragma once

#include "lang/analysis_context.h"

namespace lang {

struct VerbPass {
  LegacyView form;           // the form analysed (the word, or the adjectival hypothesis)
  bool keepReflexive = false;  // "трусь" read a second time, not reflexive
  LegacyView caseCodes;      // a participle's codes of its adjective ending
};

// VERB: registers the candidates of the form after the table's last entry
// and confirms them; answers whether one was confirmed.
bool analyseVerb(AnalysisContext& ctx, const VerbPass& pass);

// Whether a form ending in "сь" or "ся" has the reflexive ending.
bool hasReflexiveEnding(LegacyView form);

// DEVOC: a prefix before a consonant cluster ("со" -> "с", "разо" -> "рас"
// before a voiceless consonant, "раз" otherwise).
LegacyText devocalisedPrefix(LegacyView prefix, LegacyView cluster);
// VOCAL: a prefix before a vowel-less root ("рас" -> "разо", "под" -> "подо").
LegacyText vocalisedPrefix(LegacyView prefix);
// RFORM: the reflexive ending a form of a reflexive verb takes: "сь" after a
// vowel, else "ся"; "" when not reflexive, for an empty form and for "-".
LegacyText reflexiveEnding(LegacyView form, bool reflexive);
// DERFORM: the form without its reflexive ending (its last two bytes).
LegacyText withoutReflexiveEnding(LegacyView form, bool reflexive);

}  // namespace lang
