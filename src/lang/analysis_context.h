// The state of one analysis of a word form. Every call of the analyser makes
// its own context, so that an analysis started from inside another one (a
// window message dispatched while a long analysis runs) cannot disturb it.
//
// Noun and adjective readings are held by position: candidates take
// positions 1 to 44, the homonyms that the dictionary confirms beside a
// candidate take the following positions up to 46. Verb readings share one
// table of 45 positions: the candidates of a pass, then the confirmed copies
// and the positions reserved for passive readings; a second pass over the
// word (the participle reading) appends after them. The hypothesis wizard
// (hypotheses.h) reads the candidates once the analysis has ended.
#pragma once

#include <optional>
#include <vector>

#include "lang/dictionary_cursor.h"
#include "lang/legacy_text.h"

namespace lang {

inline constexpr size_t kMaxCandidates = 44;
inline constexpr size_t kMaxNounPositions = 46;

// What the caller asked for, by the type of the analyser's second argument.
enum class OutputMode {
  Verdict,   // NIL: .T./.F.
  Readings,  // an array: readings appended
  Lines,     // a string: analysis lines joined by it
};

struct NounCandidate {
  LegacyText source;  // candidate source form
  LegacyText key;     // ending key (hard-stem ending, "0" the zero ending)
  bool fleeting = false;
  bool confirmed = false;
  bool irregular = false;  // the reading of the irregular paradigm table
  bool unstressed = false; // an indeclinable marked "без удар"
  // Once confirmed:
  LegacyText caseCodes;  // ",Ns ,Asi", " Indecl." or the irregular table's codes
  LegacyText codes, endings;  // the ending table that gave the codes
  LegacyText schema, accentCode, info;
  LegacyText translation;  // byte 0x04 + the entry's translation, or ""
};

inline constexpr size_t kMaxVerbPositions = 45;

struct VerbCandidate {
  LegacyText infinitive;   // without the reflexive ending
  LegacyText classes;      // blank-terminated class numbers, or "@"
  LegacyText alternation;  // consonants the stem may alternate with
  LegacyText mood, tense, person, number, gender, voice;
  bool confirmed = false;
  bool reserved = false;   // a position kept for a passive reading, still empty
  // The form the candidate was made for:
  bool reflexive = false;
  bool participle = false;
  LegacyText participleType;  // "мый", "тый", "анный", "нный" or ""
  LegacyText caseCodes;       // a participle: the codes of its adjective ending
  // Once confirmed:
  LegacyText accentCode, info;
  LegacyText translation;  // byte 0x04 + the entry's translation, or ""
};

struct AdjectivalHypothesis {
  LegacyText source, key;
};

struct AnalysisContext {
  explicit AnalysisContext(DictionaryInstallation& inst) : cursor(inst) {}

  OutputMode mode = OutputMode::Verdict;
  bool validityCheck = false;  // CONTMRPH: only whether the word is valid
  LegacyText form;             // the form being analysed (particles cut)
  std::vector<NounCandidate> nouns;
  std::optional<AdjectivalHypothesis> hypothesis;
  bool comparative = false;        // the noun analysis recognised a comparative
  bool comparativeRetry = false;   // the retry without "по" runs
  bool nounAnalysisEnded = false;  // a rule ended the candidate generation
  bool success = false;            // SUCCESS
  bool reflexiveParticiple = false;  // REFLEX
  DictionaryCursor cursor;
  bool userText = false;  // the block is user-dictionary text
  std::optional<LegacyText> dictionaryLine;  // fifth argument
  std::vector<VerbCandidate> verbs;
  size_t verbPassStart = 0;  // the current verb pass registers from here

  // Positions used so far (candidates and homonyms).
  size_t positions() const { return nouns.size(); }
  void resetNouns() {
    nouns.clear();
    hypothesis.reset();
    nounAnalysisEnded = false;
  }
};

}  // namespace lang
