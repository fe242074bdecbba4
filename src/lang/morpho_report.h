// The morphology report: what the text analysis returns for one word,
// written as marked-up text (CP866, CR LF line ends, table rows of cells
// that each start with byte 0x14) for a text frame.
//
// A result is told apart by its first bytes: 0x10 an unknown word; "{" and a
// Cyrillic letter an analysis with paradigms; one of the two analyser
// response markers; any other "{" an analysis in groups. A result of none of
// these shapes (the dictionary messages) is shown as it stands.
#pragma once

#include <array>

#include "lang/legacy_text.h"

namespace lang {

inline constexpr LegacyView kEnglishResponseMarker = "#Engparse response from Venko#";
inline constexpr LegacyView kRussianResponseMarker = "#Rusparse response from Venko#";
inline constexpr size_t kMaxCellBytes = 255;

// Rows: N G G2 D A Ai Aa I L L2 S; columns: masculine (or singular),
// feminine, neuter, plural.
struct CaseTable {
  std::array<std::array<LegacyText, 4>, 11> cells;
  std::array<size_t, 4> widths{};  // the widest cell of each column
};

// Appends a form to a cell, joined by ", ", the cell kept to 255 bytes.
void appendForm(LegacyText& cell, LegacyView form);

// Reads the case line from `at` into the table; answers where it ended (a
// ";" there consumed).
size_t parseCaseTable(LegacyView line, size_t at, CaseTable& table);

// The rows that hold a form, each after CR LF: its label cell and a cell per
// column whose Nominative is not empty.
LegacyText formatCaseTable(const CaseTable& table);

// The heads "Masculine", "Feminine", "Neutral", "Plural" padded by the widths.
LegacyText genderHeads(const std::array<size_t, 4>& widths);

// The report of an analysis with paradigms.
LegacyText formatEntry(LegacyView text);

// The report of any result; "" for an unknown word.
LegacyText reportText(LegacyView result);

}  // namespace lang
