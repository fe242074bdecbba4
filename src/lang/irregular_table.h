// The built-in paradigms of pronouns, pronominal adjectives, numerals and a
// few nouns with irregular stems, which the analyser looks up before it strips
// endings and the noun paradigm generator prints by copying a line.
//
// The table is one text (legacy code page):
//
//   20 blanks, CR LF
//   per paradigm: class tag, then pairs of (case codes, form), all separated
//   by single blanks; the line ends with one blank and CR LF
//
// Class tags: "мп" pronominal adjective, "п" adjective, "мс" pronoun, "м"
// masculine noun, "жо" feminine animate noun, "мо" masculine animate noun,
// "ч" numeral. Case codes are comma-separated (N G D A I L, s/p, m/f/n, i/a,
// Vs vocative, S short forms); a group is repeated when a case has two forms;
// "-" stands for a missing form. The source form of a line is its first form.
//
// It is kept twice: as written, with stressed vowels as single bytes, and with
// the primary stress and "ё" removed, for matching. Both copies have the same
// length and layout, so an offset found in one is valid in the other.
#pragma once

#include <optional>
#include <string_view>
#include <unordered_map>

#include "lang/legacy_text.h"

namespace lang {

struct IrregularMatch {
  size_t lineStart = 0;  // offset of the line's class tag in both copies
  size_t lineEnd = 0;    // offset of the CR that ends the line
  size_t formStart = 0;  // offset of the matched form
  LegacyView codes;      // the case codes written before the form
  LegacyView line;       // the line as written (stressed), without CR LF
  LegacyView plainLine;  // the same line de-accented
  LegacyView sourceForm;       // the line's first form, stressed
  LegacyView plainSourceForm;  // the same de-accented
  LegacyView classTag;
};

class IrregularTable {
 public:
  // The process's table, built on first use.
  static const IrregularTable& instance();

  // The table as written and de-accented.
  LegacyView stressedText() const { return stressed_; }
  LegacyView plainText() const { return plain_; }

  // Finds blank + form + blank in the de-accented copy; the first match in
  // table order decides. A form that is empty, starts with an ASCII byte or
  // holds a blank, CR or LF is never found.
  std::optional<IrregularMatch> lookup(LegacyView form) const;

 private:
  IrregularTable();
  LegacyText stressed_, plain_;
  // Every form of the de-accented copy at the offset of its first
  // occurrence (of the blank before it).
  std::unordered_map<LegacyText, size_t> firstOccurrence_;
};

}  // namespace lang
