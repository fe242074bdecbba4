// Hyphenation and dehyphenation of Russian (legacy code page) and English
// words by simple vowel-consonant patterns.
//
// A break is allowed
// - after a vowel before a consonant, when the character before the vowel is
//   a letter, a vowel follows the consonant and the rest holds a syllable
//   (hasSyllable);
// - between two consonants (the second not one of "HhLlRr"), when the head
//   holds a vowel within its run of letters and the tail has a vowel after
//   its first character, with only letters before it, and a syllable;
// - between two Cyrillic vowels with letters on both sides;
// never before a soft or hard sign. An existing hyphen always ends a line.
#pragma once

#include "lang/legacy_text.h"

namespace lang {

struct HyphenBreak {
  LegacyText text;             // head + "-", " " + head at an existing hyphen, "" when none
  bool existingHyphen = false; // the break is at a hyphen the word has
};

// HYPHEN: the longest head of the word that fits in `width` characters with
// its hyphen; the whole word when it fits; "" for a negative width, a word
// holding a backslash (marked-up text) or a word without a break.
HyphenBreak hyphenBreak(LegacyView word, long width);

// HYPHENATE: the word with "-" at every allowed break. A break that falls
// at an existing hyphen adds nothing.
LegacyText hyphenateWord(LegacyView word);

// ETEST: the text holds a vowel that makes a syllable: a vowel other than
// Latin "e", or a Latin "e" followed by a letter.
bool hasSyllable(LegacyView s);

// DEHYPHEN: blanks before line feeds removed, "-" + line feed read as "- ",
// and every word broken as "left- right" joined when the joined word is
// valid (isValidWord).
LegacyText dehyphenate(LegacyView text);

}  // namespace lang
