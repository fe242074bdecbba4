// The text analysis driver (GRAMMAR): runs the word analyser over a piece of
// text and returns the analysis string.
//
// Analysis string (legacy code page):
//   as many blanks as the text has leading white-space characters; then per
//   token (text_tokens.h), in text order:
//     byte 0x10 + the token as it stood      not analysed (unknown word,
//                                            number, punctuation)
//     "{" + analysis text + "}"              analysed
//   then the line break and spacing that followed the token; then, with a
//   separator, for an analysed Russian word, its paradigm text when it
//   differs from the analysis ("'" written as 0xB1, "`" as 0xDB).
//
// Analysis text: the analyser's lines joined by the separator (";" when none
// is given), stress in display notation, translations formatted by
// formatTranslation.
//
// The hypothesis wizard drives its stages through the same call: with the
// variable BUILD_STAGE at 0, 1, 2 or 4 the analyser's answer for the first
// word comes back as it is; stage 3 gives "{" + the chosen hypothesis + " } "
// + its paradigm.
#pragma once

#include "lang/legacy_text.h"
#include "runtime/core/item.h"

namespace lang {

inline constexpr LegacyView kInvalidInstallation = " Invalid dictionary installation!";
inline constexpr LegacyView kProblemWithInstallation = " Problem with dictionary installation!";

// GRAMMAR(text, show index, separator).
xb::Item analyseText(LegacyView text, bool showIndex, LegacyView separator);

// FOR32: after each byte 0x04 the translation's words are separated by "; ",
// a homonym numeral glued to a word ("I", "V" or "X" after its first
// character) is set off by a blank, and a word ending in "]" ends the
// translation.
LegacyText formatTranslation(LegacyView text);

// RUSLAT: the first byte is a letter (Latin, Cyrillic or a legacy Latin
// letter).
bool startsWithLetter(LegacyView word);

// A Russian word for the analysers: first byte 0x80 or above and not one of
// the legacy Latin letters 0xF2, 0xD3, 0xB2.
bool isRussianWord(LegacyView word);

// VALIDWORD: the analyser's validity verdict on the word's letters; valid
// when no dictionary is installed, invalid when not standard or starting
// below "A".
bool isValidWord(LegacyView word);

}  // namespace lang
