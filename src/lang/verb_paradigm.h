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

#include <optional>

#include "lang/legacy_text.h"

namespace lang {

// VERBPAR(infinitive, information, accent code, .T.).
LegacyText verbParadigmText(LegacyView infinitive, LegacyView info, LegacyView accentCode);

// The stress rules of the conjugation as scripts reach them. VACC, VTRANS
// and STRSHIFT work with the verb VERBPAR generated last: its schema, its
// accent position and its "ё" (before any, a verb without them).
//
// VACC: stem + ending stressed for the kind of form: 0 present, 1 first
// person singular and gerund, 2 infinitive, 3 participle, 4 imperative,
// 5 past, 6 past passive participle; nothing for another mode.
std::optional<LegacyText> stressedVerbForm(LegacyView stem, LegacyView ending, int mode);
// VTRANS: the primary stress at the (1-based) position; in a "ё" verb whose
// "ё" is due (VACC made a past form or a past passive participle, or the
// accent code names a "ё"), an "е" there becomes "ё" instead, once.
LegacyText verbStressAt(LegacyView form, size_t position);
// STRSHIFT: the stress at the verb's accent position when the infinitive
// has a vowel after it, else at the nearest vowel before it.
LegacyText stressByAccentPosition(LegacyView form);
// ACCSHIFT: the stress on the last vowel at or before the position, never
// inside a leading "пере" (then on the first vowel after it).
LegacyText stressAtOrBefore(LegacyView form, size_t position);
// ONEACC: only the last primary-stressed vowel keeps its stress.
LegacyText lastStressOnly(LegacyView form);
// YOTR: the last stressed "е" becomes "ё".
LegacyText yoTransform(LegacyView form);

// PALAT: the consonant alternation of a stem's last consonant ("ст" and "ск"
// become "щ"; т becomes щ with the alternation "щ").
LegacyText palatalized(LegacyView stem, LegacyView alternation = "");

}  // namespace lang
