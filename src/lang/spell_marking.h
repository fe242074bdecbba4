// Spell marking (SPELL): the analyser checks every word of a line in its
// validity-check mode and each rejected word gets an opening mark before it
// and a closing mark after it.
//
// With the default marks (byte 0x10, nothing) the line is plain text. Any
// other opening mark means marked-up text, as the editor's Smart italic
// ("\I", "\i") has it; then
// - a passage from a token starting with "'", a double quote or "(" + double
//   quote, or holding "\B", to a token whose letters end in "'", that has a
//   double quote after its second character, or holds "\b", is left alone;
// - a token already starting with the opening mark, a capitalised token and
//   a one-letter token are left alone;
// - a token whose letters are not standard (isStandard) is rejected without
//   analysis.
// A line starting with byte 0x14 (a table row of marked-up text) is returned
// as it is.
#pragma once

#include "lang/legacy_text.h"

namespace lang {

inline constexpr LegacyView kDefaultOpeningMark = "\x10";

struct SpellOutcome {
  LegacyText text;
  bool noDictionary = false;           // every word counted as valid
  bool userDictionaryFailed = false;   // nothing checked: the text as it came
};

SpellOutcome markMisspellings(LegacyView line, LegacyView opening = kDefaultOpeningMark, LegacyView closing = "");

// The log line and, with the window layer present and `box` set, the
// message box that tell the user of a check that did not happen as asked.
void reportSpellTrouble(const SpellOutcome& outcome, bool box);

// ADDDELIM: a rejected word with the opening mark before its first character
// that is not a backquote, "'", double quote, "[", "(" or "{", and the closing
// mark after its last character that is neither below "A" nor "]" or "}".
LegacyText addMarks(LegacyView word, bool valid, LegacyView opening, LegacyView closing);

// ISDELIMITED: after leading backquotes, "'", double quotes, "[", "(" and "{"
// the word starts with the mark.
bool startsWithMark(LegacyView word, LegacyView mark);

// STRUPPER: after leading "'", double quotes, "[", "(", "{" and backslash
// codes (a backslash and the character after it) the first character is a
// capital (A-Z or a Cyrillic capital).
bool startsWithCapital(LegacyView word);

// ISSTANDARD: the first byte is below 127 or a Cyrillic letter of the legacy
// code page ("ё" and the stressed vowels are not).
bool isStandard(LegacyView word);

}  // namespace lang
