// Word lists of the Russian noun analyser, built once for the process.
//
//   ordinary words         forms of the irregular paradigm table that are
//                          also ordinary words: the irregular reading is
//                          added and the regular analysis goes on
//   irregular comparatives comparative -> positive ("по" + the comparative
//                          too)
//   stem alternations      pairs of blank-separated lists: a stem found at a
//                          position of the first list selects the source form
//                          at the same position of the second; the analyser
//                          works with character positions in these texts, so
//                          they are kept exactly as written
//   paradigm-confirmed     source forms confirmed by generating their
//                          paradigm instead of by their case codes: the
//                          source forms of every stem-alternation list, the
//                          positives of the irregular comparatives, "рожок"
//                          and "сапожок"
#pragma once

#include <optional>
#include <span>

#include "lang/legacy_text.h"

namespace lang {

struct StemAlternation {
  const char* usedFor;  // the endings the list serves
  LegacyView oblique;   // stems, blank-separated
  LegacyView source;    // source forms at the same positions
};

struct ComparativePair {
  LegacyView comparative, positive;
};

namespace stem_lists {
// plurals in "ья" (masculine stems first, then neuter)
extern const StemAlternation kPluralsInYa;
// "ам", "ами", "ах"
extern const StemAlternation kDativePlural;
// "ям", "ями", "ях", "и", "ей"
extern const StemAlternation kSoftDativePlural;
// "а"
extern const StemAlternation kNominativePluralA;
// "ов"
extern const StemAlternation kGenitivePluralOv;
// "ьми"
extern const StemAlternation kInstrumentalPluralMi;
// "ом", "ем", "у"
extern const StemAlternation kInstrumentalSingular;
// "ы"
extern const StemAlternation kNominativePluralY;
// zero ending
extern const StemAlternation kZeroEnding;
}  // namespace stem_lists

std::span<const StemAlternation> stemAlternations();
std::span<const ComparativePair> irregularComparatives();

// One of the forms that also are ordinary words.
bool isOrdinaryWord(LegacyView form);
// The positive of an irregular comparative (also with a leading "по").
std::optional<LegacyView> positiveOfComparative(LegacyView form);
// A source form that is confirmed through paradigm generation.
bool isConfirmedThroughParadigm(LegacyView sourceForm);
// Builds the lists now rather than on their first use.
void prepareDeclensionLists();

}  // namespace lang
