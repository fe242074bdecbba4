// Fleeting vowels and stems of the noun analyser (legacy code page).
#pragma once

#include <span>

#include "lang/legacy_text.h"

namespace lang {

// ISVOC: the string holds one of "аеиоуыэюя".
bool hasPlainVowel(LegacyView s);
// YER: the next-to-last byte is "й" or "ь".
bool yerBeforeLast(LegacyView s);
// PLENE: the stem with the fleeting "е" put before its last letter, or "".
LegacyText insertFleetingE(LegacyView stem);
// PLENO: the stem with the fleeting "о" put before its last letter, or "".
LegacyText insertFleetingO(LegacyView stem);
// STEM: the longest common prefix of the first n - 1 words (of those that
// exist); "" when n < 3.
LegacyText commonStem(std::span<const LegacyText> words, size_t n);

}  // namespace lang
