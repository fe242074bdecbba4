// Record templates: marked-up text with bracketed field references, expanded
// for the current record of the current work area.
//
// | form          | output                                                   |
// |---------------|----------------------------------------------------------|
// | [NAME]        | the field's text                                         |
// | [^NAME]       | the same, upper-cased                                    |
// | [-NAME]       | the same, or "---" when the field is empty               |
// | [#]           | the record number                                        |
// | [.]           | the last non-blank character written becomes "." when it |
// |               | is ";" or ","                                            |
// | [/NAME]       | the record the field links to, expanded with its own     |
// |               | table's layout template in the nested form               |
// | [?NAME:text]  | text only when the field is not empty; NAME may hold "*" |
// |               | (any field whose name matches)                           |
// | [@NAME:text]  | as [?...], and repeated, after " / ", for each following |
// |               | record with the same values of the grouping fields       |
// | \[ and \]     | literal brackets                                         |
// A name is a run of letters, digits, "_" and "*"; a "^" or "-" inside it is
// skipped; the character right after it (":" or "]") is consumed. A "["
// that no "]" closes is printed, with the rest, as text.
//
// A field's text is trimmed at its end; a line feed becomes the paragraph
// string and a byte 0x15 the forced-paragraph string (0x12 0x09 0x09 and
// 0x12 0x09; in the nested form a line feed and a blank for both); the
// style codes \B \C \H \I \L \U \X left on are closed at its end. Its
// notes (the "\N<n>" blocks after its main text) go to the expansion's
// note list and its footnote numbers become their places in the printout.
#pragma once

#include <string>
#include <vector>

namespace lexmere::dbwin {

struct PrintExpansion {
  bool nested = false;                // the nested form (linked records, layouts)
  std::vector<std::string> group_by;  // the grouping fields of [@...]
  long consumed_through = 0;          // the last record [@...] took in (0: none)
  int depth = 0;                      // linked records expanded around this one
  std::vector<std::string> open_tables;  // the tables being expanded around this one
  // The notes of the fields expanded, each its marked-up body: a field's
  // footnote number n is printed as note_base + the place of its note n
  // here (from 1), so that numbers run on through a printout.
  std::vector<std::string> notes;
  size_t note_base = 0;  // notes of the printout before this expansion
};

// Linked records are expanded at most this deep.
constexpr int kMaxLinkDepth = 8;

std::string print_expand_template(const std::string& tmpl, PrintExpansion& ctx);

// The grouping fields of the current table (metadata key
// html_template_group_by, names separated by blanks).
std::vector<std::string> print_group_fields();

}  // namespace lexmere::dbwin
