// Conjugation texts read back for the round-trip tests: each form with what
// its label says of it (the reading slots the analyser must give it).
#pragma once

#include <string>
#include <vector>

#include "lang/dictionary_installation.h"
#include "lang/legacy_text.h"

namespace lang::test {

// The reading slots a label names ("" = any): part of speech (slot 3),
// number (9), voice (10), mood (11), tense (12), person (13).
struct LabelReading {
  std::string part, number, voice, mood, tense, person;
};
LabelReading labelReading(const std::string& label);

struct ConjugationForm {
  std::string label;
  LegacyText form;        // de-accented
  LegacyText participle;  // a participle slot: the participle's first form
};

// The forms of a conjugation text: participle slots belong to the label
// before them; "-", " - " and forms marked "*" are left out.
std::vector<ConjugationForm> readConjugationText(LegacyView text);

// Whether the analyser can reach the form as a reading of its verb: not when
// the per-letter layout has it in another file than the verb, not a "по" +
// "ее" form (read as a comparative without "по"), and an oblique participle
// form only when the noun analysis hands its participle over as the
// adjectival hypothesis.
bool reachable(DictionaryFormat format, LegacyView verb, const ConjugationForm& form);

}  // namespace lang::test
