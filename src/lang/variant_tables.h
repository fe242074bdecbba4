// The optional English variant tables of the dictionary directory.
//
// "varia.dbf": one record per (word, language) variant, sorted by word.
//   field 1  WORD      the word
//   field 2  UPCASE    logical: the word is shown with a capital
//   field 3  LANGUAGE  the variant's language
//   field 4- any number of character fields; each field name labels the
//            variant's gloss held in it
// "varindex.dbf": one record per word, sorted by word.
//   WORD     the word
//   RECORDS  blank-separated record numbers of "varia.dbf" whose glosses
//            hold the word
//
// Both are opened shared and read-only in new work areas for one question
// and closed again; the selected work area stays selected. Words are found
// by bisection over the physical order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lang/legacy_text.h"

namespace lang {

struct VariantRecord {
  long record = 0;
  LegacyText word;
  bool upcase = false;
  LegacyText language;
  // (field name, trimmed value) of the fields from the fourth on, empty
  // values included, in field order.
  std::vector<std::pair<std::string, LegacyText>> glosses;
};

class VariantTables {
 public:
  explicit VariantTables(std::string directory) : dir_(std::move(directory)) {}

  bool available() const;  // "varia.dbf" exists
  bool indexed() const;    // "varindex.dbf" exists too

  // Every record of "varia.dbf" for the word.
  std::vector<VariantRecord> variantsOf(LegacyView word) const;
  // The records of "varia.dbf" that "varindex.dbf" lists for the word (the
  // first 3000 characters of its list, cut at a blank).
  std::vector<VariantRecord> glossRecordsOf(LegacyView word) const;

 private:
  std::string path(const std::string& name) const;
  std::string dir_;
};

}  // namespace lang
