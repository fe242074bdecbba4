// The conjugation of a Russian verb (VERBPAR), generated from its infinitive,
// grammatical information (aspect, transitivity, class 1-16, accent schema,
// alternation, remarks) and accent code: present or future, past, imperative,
// participles (each expanded into its adjective paradigm), gerunds, the
// passive forms of transitive imperfectives and the aspect partner.
//
// The text: "Inf. " + infinitive + " (" + transitivity + "," + aspect + ")"
// [+ " (imperf. match: " or " (perf. match: " + partner + ")"] + "; ", then
// per form label + " " + form + "; " in the order of kVerbLabels; a
// participle is label + " " + its own paradigm text + ";". Stress is written
// as vowel + "'" (primary) or "`" (secondary); a missing form is "-" (or
// " - " where the whole group is missing), a rare one starts with "*".
#pragma once

#include "lang/legacy_text.h"

namespace lang {

// VERBPAR(infinitive, information, accent code, .T.).
LegacyText verbParadigmText(LegacyView infinitive, LegacyView info, LegacyView accentCode);

// PALAT: the consonant alternation of a stem's last consonant ("ст" and "ск"
// become "щ"; т becomes щ with the alternation "щ").
LegacyText palatalized(LegacyView stem, LegacyView alternation = "");

}  // namespace lang
