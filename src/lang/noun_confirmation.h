// Confirmation of noun and adjective candidates against the dictionary: a
// candidate must be a headword whose inflection class has the assumed ending
// and whose noted properties (genitive plural variants, fleeting vowels,
// short forms, stress schemas) agree with the form. A confirmed candidate
// receives its case codes, accent code, schema and grammatical information.
#pragma once

#include "lang/analysis_context.h"

namespace lang {

// NOUNSEEK: confirms the context's candidates in the context's block; sets
// and answers the context's success.
bool confirmNouns(AnalysisContext& ctx);

// What SEARCHCASE leaves out of the codes it finds.
struct CaseFilter {
  bool noNominative = false;      // Ns and As (a zero-ending fleeting "ек")
  bool noGenitivePlural = false;  // Gp
  LegacyView info;                // the entry's grammatical information
  bool byGender = false;          // adjective codes of the class's gender only
  LegacyView classText;
  LegacyView classTag;
  bool animate = false;
  bool noun = true;               // "a"/"i" codes are filtered by animacy
};

// SEARCHCASE: the case codes of the ending key in the table, each as "," +
// the 3-character code cell. `found` tells whether any code was found.
LegacyText searchCase(LegacyView key, LegacyView codes, LegacyView endings, const CaseFilter& filter,
                      bool* found = nullptr);

// The grammatical information of an entry read as the confirmer reads it.
struct EntryClass {
  bool pluralOnly = false;
  bool animate = false;
  bool genderFilter = true;
  LegacyText classText;  // T
  LegacyText classTag;   // G: "п", "жо", "со", "мо", "с", or T without commas
  LegacyText schema;     // accent schema: letter, primes, optionally "/" + letter
};
EntryClass readEntryClass(LegacyView info);

// Special mark N: the digit between double quotes; "[" before it or "]"
// after it makes the special form optional.
struct SpecialMark {
  bool present = false, bracketBefore = false, bracketAfter = false;
};
SpecialMark findMark(LegacyView info, char digit);

// The ending table of a confirmed entry: the class table with the special
// marks applied (plural-only words from the plural part on).
struct EndingTable {
  LegacyText codes, endings;
};
EndingTable endingTableOf(LegacyView info, const EntryClass& cls);

}  // namespace lang
