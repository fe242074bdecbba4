// Ending tables of the Russian noun and adjective declensions.
//
// A table is a code string and an ending string of the same cell layout: the
// ending that starts at character position p has the case code that starts
// at p. Endings are hard-stem endings ("0" is the zero ending); the paradigm
// generator realises their first letter after the stem (morphon.h). The
// strings are matched byte for byte, trailing blanks included.
//
// Nouns, 3-character cells (73 characters of codes; "Lp" stands one position
// late so that it meets "ах"; the last four codes serve variants that the
// special marks of an entry add):
//
//   offset  code   masc  fem  fem 8  neut  neut 8
//    0      Ns     0     а    0      о     а
//    3      Gs     а     ы    ы      а     ы
//    6      G2     у
//    9      Ds     у     е    ы      у     ы
//   12      Asi    0     у    0      о     а
//   15      Asa    а     у    0      о
//   18      Is     ом    ой   ью     ом    ом
//   21      Is           ою
//   24      Ls     е     е    ы      е     ы
//   27      L2     у          ы
//   30      Np     ы     ы    ы      а     на
//   33      Gp     ов    0    ов     0     ов
//   36      Gp           ей          ей
//   39      Dp     ам    ам   ам     ам    ам
//   42      Api    ы     ы    ы      а     на
//   45      Apa    ов    0    ов     0
//   48      Apa          ей          ей
//   51      Ip     ами   ами  ами    ами   ами
//   55      Lp     ах    ах   ах     ах    ах
//   60-72   Np Api Gp Apa: variant cells
//
// Adjectives, 4-character cells: full forms, then (the last 20 characters)
// the short forms Ssm Ssf Ssn Sp and the comparative Cmp.
//
// Plural-only words use the noun tables from offset 30 and the adjective
// table from offset 80.
#pragma once

#include "lang/legacy_text.h"

namespace lang::endings {

inline constexpr size_t kNounCell = 3, kAdjectiveCell = 4;
inline constexpr size_t kNounPluralStart = 30, kAdjectivePluralStart = 80;
inline constexpr size_t kShortFormsAndComparative = 20;

extern const LegacyView kNounCodes;
extern const LegacyView kMasculine, kFeminine, kFeminine8, kNeuter, kNeuter8;
extern const LegacyView kAdjectiveCodes, kAdjective;

// Tables the paradigm generator uses in place of the class table.
struct SpecialTable {
  LegacyView codes, endings;
  size_t cell;         // cell width
  size_t replaced;     // letters of the source form the endings replace
};
extern const SpecialTable kTime8;           // "8**": время
extern const SpecialTable kPluralIn;        // "1**": -ин plurals
extern const SpecialTable kYoungOnok;       // "3**" with a source form in "нок"
extern const SpecialTable kYoungOnochek;    // other "3**"
extern const LegacyView kPronominal6;       // " мс " with "6*": the adjective codes
// Possessives (" 1" without "@"): the adjective endings with the long
// endings shortened; "ом" stays unless the index has "п ".
LegacyText possessiveEndings(bool keepLocativeOm);

// The participle tables: adjective codes and endings without the comparative
// cell, short forms only for passive participles.
extern const LegacyView kParticipleShortCodes, kParticipleShortEndings;

}  // namespace lang::endings
