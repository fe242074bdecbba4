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
#include <vector>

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

// The widest label of the rows formatCaseTable writes.
size_t widestRowLabel(const CaseTable& table);

// A column of a table: its head cell (a title and its blanks) and the
// widest cell under it.
struct HeadColumn {
  LegacyText head;
  size_t widest = 0;
};

// How a table's head is laid out. A text frame starts the columns of a table
// where the cell marks of the table's first line stand, 90 twips to a byte,
// far narrower than a character of the frame's font; a cell that runs past
// the next column's start pushes the rest of its row one column on. So the
// line above the heads (the analysis's number, or a section's title) is made
// the table's first line: its text in the first cell, and each cell as many
// bytes as its column's widest cell or head (the first also that text)
// needs in the frame's font (a character taken as three quarters of the
// font's height: 7.5 twips a half-point, a byte for every 12 half-points),
// blanks after the text. The heads follow as they read, a title and its
// blanks (a title padded to its column's room would itself run past it: a
// blank is nearly as wide as a byte's 90 twips).
class ColumnScale {
 public:
  explicit ColumnScale(int fontHalfPoints) : fontHalfPoints_(fontHalfPoints > 0 ? fontHalfPoints : 1) {}
  // Bytes of the first line that make room for `chars` characters.
  size_t bytesFor(size_t chars) const { return (chars * static_cast<size_t>(fontHalfPoints_) + 11) / 12; }
  // The line above a table's heads, CR LF, and the heads.
  LegacyText tableHead(LegacyView above, const std::vector<HeadColumn>& columns) const;

 private:
  int fontHalfPoints_;
};

// The report of an analysis with paradigms, its tables laid out for a frame
// font of the scale.
LegacyText formatEntry(LegacyView text, const ColumnScale& scale);

// The report of any result; "" for an unknown word.
LegacyText reportText(LegacyView result, const ColumnScale& scale);

}  // namespace lang
