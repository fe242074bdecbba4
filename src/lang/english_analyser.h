// The English analyser (ENGSEEK): an English word form is reduced to its
// candidate base forms by stripping the regular inflections (-ly, -s, -es,
// -ies, -'s, -ed, -ing, -er, -est, with the spelling rules of final e, y and
// consonant doubling), every candidate is looked up in the English
// dictionary and, when nothing is there, in the user dictionary; the entries
// are filtered by part of speech and by the stress of the last syllable.
//
// Analysis text: per confirmed entry, headword (capitalised for a "+" entry)
// + " " + entry text (remark cut) + CR LF; then, when the variant tables give
// anything, byte 0x05 + 17 hyphens + CR LF + the variant lines (0x05 stops
// the display conversion; "\I" and "\i" switch italics in the variant lines).
#pragma once

#include <vector>

#include "lang/dictionary_installation.h"
#include "lang/legacy_text.h"

namespace lang {

struct EnglishAnalysis {
  bool found = false;
  LegacyText text;  // the analysis text; "" in validity-check mode
};

// `validityCheck`: answers at the first acceptable entry, without text.
EnglishAnalysis analyseEnglish(LegacyView word, DictionaryInstallation& installation, bool validityCheck);
// The same over `text` alone (a user-dictionary text) instead of the
// dictionaries; the installation gives the variant tables.
EnglishAnalysis analyseEnglishIn(LegacyView word, LegacyText text, DictionaryInstallation& installation,
                                 bool validityCheck);

// A candidate base form and what was stripped to get it.
enum class EnglishEnding { None, Ly, PossessiveS, S, Ed, Er, Ing, Est };
struct EnglishCandidate {
  LegacyText form;
  EnglishEnding ending = EnglishEnding::None;
  bool undoubled = false;  // the stem with its doubled consonant single again
  bool bareStem = false;   // the word minus -ed, -er, -ing or -est as it stands
};
// The word itself first, then the stems.
std::vector<EnglishCandidate> englishCandidates(LegacyView word);

// ELASTACC: the stress mark of the transcription stands on its last
// syllable (at most one vowel group after the first "'"; a final "n" or "l"
// after a consonant is a syllable of its own).
bool stressOnLastSyllable(LegacyView entryText);

}  // namespace lang
