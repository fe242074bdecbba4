// Stress of the forms of a generated paradigm: adjective full forms, Ns and
// the inanimate accusative take the entry's accent code (ACCTRANS); the
// other forms take the stress of the accent schema, by case code:
//
//   schema  stress
//   а       the stem: the accent code
//   в       the ending (Ip: the letter two before the end)
//   с       stem in the singular, ending in the plural
//   D       ending in the singular, stem in the plural
//   е       like с, but stem-stressed Np and Api
//   F       ending, except the stem-stressed Np and Api (and more with primes)
//
// Short forms follow the schema after "/" (а/в: в); a comparative in "ее"
// gives X // поX // X-й // поX-й. A form marked "*" counts its positions one
// later. A "ё" of the accent code (E) is written where the form has "е" there.
#pragma once

#include "lang/noun_paradigm.h"

namespace lang {

struct StressRequest {
  LegacyView word, info, schema, accentCode;
  bool adjective = false;
  bool fleeting = false;
};

void placeStress(Paradigm& paradigm, const StressRequest& request);

}  // namespace lang
