/*
 * Holds the ending tables that the header describes, plus one function, `possessiveEndings`, that
 * builds a table. That function copies the full-form part of `kAdjective` and rewrites its
 * 4-character cells in place, so the result still lines up with the codes of `kAdjectiveCodes`.
 * The `SpecialTable` entries pair a code string and an ending string with a shared cell width. A
 * cell may be filled to its last character with no separating blank: in "енамиенах", "енами" takes
 * all 5 positions.
 */
#include "lang/ending_tables.h"

namespace lang::endings {

const LegacyView kNounCodes = "Ns Gs G2 Ds AsiAsaIs Is Ls L2 Np Gp Gp Dp ApiApaApaIp  Lp   Np ApiGp Apa ";
const LegacyView kMasculine = "0  а  у  у  0  а  ом    е  у  ы  ов    ам ы  ов    ами ах   "_ru;
const LegacyView kFeminine = "а  ы     е  у  у  ой ою е     ы  0  ей ам ы  0  ей ами ах   "_ru;
const LegacyView kFeminine8 = "0  ы     ы  0  0  ью    ы  ы  ы  ов    ам ы  ов    ами ах   "_ru;
const LegacyView kNeuter = "о  а     у  о  о  ом    е     а  0  ей ам а  0  ей ами ах   "_ru;
const LegacyView kNeuter8 = "а  ы     ы  а     ом    ы     на ов    ам на       ами ах "_ru;

const LegacyView kAdjectiveCodes =
    "Nsm Nsf Nsn Gsm Gsf Gsn Dsm Dsf Dsn AsimAsamAsf Asn Ism Isf Isf Isn Lsm Lsf Lsn Np  Gp  Dp  Api Apa Ip  Lp  "
    "Ssm Ssf Ssn Sp  Cmp ";
const LegacyView kAdjective =
    "ый  ая  ое  ого ой  ого ому ой  ому ый  ого ую  ое  ым  ой  ою  ым  ом  ой  ом  ые  ых  ым  ые  ых  ыми ых  "
    "0   а   о   ы   ее  "_ru;

const SpecialTable kTime8{"Ns   Gs   Ds   Asi  Is   Ls   Np   Gp   Dp   Api  Ip   Lp   ",
                          "а    ени  ени  а    енем ени  ена  ен   енам ена  енамиенах "_ru, 5, 1};
const SpecialTable kPluralIn{"Ns  Gs  Ds  Asa Is  Ls  Np  Gp  Dp  Apa Ip  Lp  ",
                             "ин  ина ину ина иномине е   0   ам  0   ами ах  "_ru, 4, 2};
const SpecialTable kYoungOnok{"Ns   Gs   Ds   Asa  Asi  Is   Ls   Np   Gp   Dp   Apa  Api  Ip   Lp   ",
                              "енок енка енку енка енок енкоменке ата  ат   атам ат   ата  атамиатах "_ru, 5, 4};
const SpecialTable kYoungOnochek{
    "Ns     Gs     Ds     Asa    Asi    Is     Ls     Np     Gp     Dp     Apa    Api    Ip     Lp     ",
    "еночек еночка еночку еночка еночкоменочке атки   аток   аткам  аток   атками атках  "_ru, 7, 6};
// Only the 27 full-form cells of the `kAdjectiveCodes` layout (108 characters) are present, with
// no short-form or comparative positions.
const LegacyView kPronominal6 =
    "ый  ья  ье  ьегоьей ьегоьемуьей ьемуый  ьегоью  ье  ьим ьей ьею ьим ьем ьей ьем ьи  ьих ьим ьи  ьих ьимиьих "_ru;

LegacyText possessiveEndings(bool keepLocativeOm) {
  // Drops the last 20 characters (Ssm Ssf Ssn Sp Cmp), leaving 27 cells of 4 characters, that is
  // 108 characters.
  LegacyText e(kAdjective.substr(0, kAdjective.size() - kShortFormsAndComparative));
  struct Short {
    LegacyView full, shortened;
  };
  // Each full ending appears once in this table. "ой" is absent, so the feminine oblique cells
  // keep their long ending.
  static constexpr Short kShortened[] = {{"ый  "_ru, "0   "_ru}, {"ая  "_ru, "а   "_ru}, {"ую  "_ru, "у   "_ru},
                                         {"ое  "_ru, "о   "_ru}, {"ого "_ru, "а   "_ru}, {"ому "_ru, "у   "_ru},
                                         {"ые  "_ru, "ы   "_ru}, {"ом  "_ru, "е   "_ru}};
  // Steps cell by cell, so a match is only ever tried at a cell boundary and never across two
  // endings.
  for (size_t p = 0; p + kAdjectiveCell <= e.size(); p += kAdjectiveCell) {
    LegacyView cell = LegacyView(e).substr(p, kAdjectiveCell);
    for (const Short& s : kShortened) {
      // For example, with keepLocativeOm true, the Lsm and Lsn cells "ом  " are left as they are.
      // Every other listed cell, such as the Gsm "ого ", is shortened.
      if (cell != s.full || (keepLocativeOm && s.full == "ом  "_ru)) continue;
      // Each replacement is also 4 characters wide, so later offsets still point at their codes;
      // "ого " becomes "а   ".
      e.replace(p, kAdjectiveCell, s.shortened);
      // A cell can equal only one full ending, so there is nothing left to try.
      break;
    }
  }
  return e;
}

// Same 4-character layout as the Ssm Ssf Ssn Sp cells of `kAdjectiveCodes`.
const LegacyView kParticipleShortCodes = "Ssm Ssf Ssn Sp  ";
const LegacyView kParticipleShortEndings = "0   а   о   ы   "_ru;

}  // namespace lang::endings
