// Conversions between the stressed and the plain writing of a word (legacy
// code page, see stress.h).
#pragma once

#include "lang/legacy_text.h"

namespace lang {

// DEACC: every primary-stressed vowel becomes its plain vowel, "ё" (0xB5)
// becomes "е"; secondary stresses stay.
LegacyText removePrimaryStress(LegacyView s);

// NORMALIZE: removes the first primary stress (0xB5 "ё" becomes "е") and
// answers its 1-based position; a word without one is left as it is and the
// answer is its length + 1; an empty word answers 0.
size_t normalizeStress(LegacyText& word);

// PLUSTRANS: every stressed vowel written as plain vowel + "'" (primary) or
// "`" (secondary); the legacy "ё" (0xB5), stressed by itself, becomes CP866
// "ё" (0xF1) without a mark, and "ё" with a secondary stress (0xB6) "ё`".
// Words of any length.
LegacyText stressToPlusNotation(LegacyView s);

}  // namespace lang
