// Stress marks of Russian words in the legacy code page.
//
// Legacy stressed vowels, one byte each (base letters in CP866):
//
//   vowel      а  е  ё  и  о  у  ы  э  ю  я
//   plain      A0 A5 B5 A8 AE E3 EB ED EE EF
//   primary    B0 B2 B5 B7 B9 BE C2 C4 C6 CA
//   secondary  B1 B4 B6 B8 BD C1 C3 C5 C7 CB
//
// "ё" (0xB5) is stressed by itself; 0xB6 is "ё" with a secondary stress.
// The range 0xB0-0xCB is not contiguous: B3, BA, BB, BC, BF, C0, C8, C9 are
// no vowels.
//
// Other notations of the same stress:
//   paradigm texts  base vowel + "'" (primary) or "`" (secondary)
//   display         base vowel + 0xB1 (primary) or 0xDB (secondary); "ё" is
//                   "е" + 0xBC
//
// The accent code of a dictionary entry is P[,E][.S]: P the 1-based position
// of the primary-stressed vowel, E of a "ё", S of a secondary stress; P = 0 or
// an empty code means no stress.
#pragma once

#include <span>
#include <string_view>

#include "lang/legacy_text.h"

namespace lang {

// Display marks inserted after a vowel.
inline constexpr uchar kDisplayPrimary = 0xB1, kDisplaySecondary = 0xDB, kDisplayYo = 0xBC;
inline constexpr uchar kLegacyYo = 0xB5, kLegacyYoSecondary = 0xB6;

// One vowel of the table above.
struct StressedVowel {
  uchar plain, primary, secondary;
};
std::span<const StressedVowel> stressedVowels();

// The table's row of a byte (plain, primary or secondary), or nullptr.
const StressedVowel* stressRow(uchar b);

bool isPrimaryStressed(uchar b);    // B0 B2 B5 B7 B9 BE C2 C4 C6 CA
bool isSecondaryStressed(uchar b);  // B1 B4 B6 B8 BD C1 C3 C5 C7 CB
inline bool isStressed(uchar b) { return isPrimaryStressed(b) || isSecondaryStressed(b); }
// A vowel in any notation the analysers meet: a plain vowel of the table,
// a stressed byte, or CP866 "ё".
bool isVowel(uchar b);
// The plain vowel of a stressed byte ("е" for both "ё" bytes); other bytes
// unchanged.
uchar plainVowel(uchar b);

// PR_ACC: the primary-stressed byte of a vowel; other bytes unchanged.
uchar primaryStressed(uchar b);
// SEC_ACC: the secondary-stressed byte of a vowel; other bytes unchanged.
uchar secondaryStressed(uchar b);

struct AccentCode {
  int primary = 0;    // P, 0 when none
  int yo = 0;         // E, 0 when none
  int secondary = 0;  // S, 0 when none
};
// Reads P[,E][.S]; anything after the last number is ignored.
AccentCode parseAccentCode(std::string_view code);

// DEMACC: the word with the stress of the accent code applied.
LegacyText applyAccentCode(LegacyView word, std::string_view code);

// FIRSTVOC: 1-based position of the first vowel, 0 when none.
size_t firstVowel(LegacyView word);
// Number of vowels of the word.
size_t vowelCount(LegacyView word);
// LASTACC: no vowel after the 1-based position.
bool noVowelAfter(LegacyView word, size_t position);
// FIRSTACC: no vowel before the 1-based position.
bool noVowelBefore(LegacyView word, size_t position);

// POLYVOC remembers, for the analyser, that the last word it saw had no
// vowel at all (the word then takes no stress). The analyser clears it.
bool polyvoc(LegacyView word);
bool unstressedWordSeen();
void clearUnstressedWord();
// The analyser found the word as an entry that takes no stress ("без удар").
void markUnstressedWord();

// ACCPROC: inserts a display mark after letter number `letters` of the word
// (display marks already in the word are not letters), so that a mark found
// at 1-based position p of a form with one mark of its kind goes in with
// letters = p - 1. A mark already present at that place is not inserted
// again, a new one goes after those there (the form's order); past the
// last letter the mark is appended.
LegacyText insertMark(LegacyView word, uchar mark, size_t letters);

// CHECKACC: for every form (display notation) that equals the lower-case word
// once its 0xB1 and 0xBC bytes are removed, inserts those marks into the word
// (ACCPROC). Answers whether a form matched.
bool markFromForms(LegacyText& word, LegacyView lowerWord, std::span<const LegacyText> forms);

}  // namespace lang
