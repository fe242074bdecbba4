// Link marks: marked-up text that points at a record of a table.
//
// | form                      | meaning                                              |
// |---------------------------|------------------------------------------------------|
// | \X k text <rec> text \x   | old style: k is a slot, a digit (its value) or a     |
// |                           | letter (A = 1); slot n names entry n of the          |
// |                           | configuration's LOOKUP list {table, field}, any      |
// |                           | other slot the current table and its first C, M or V |
// |                           | field; "<rec>" (optional) is the record number       |
// | \X<slot.rec>text\x        | new style: slot 0 is the current table, slot n the   |
// |                           | table named by the metadata key lookup[n]; ".rec"    |
// |                           | optional                                             |
// | \X<file>text\x            | new style: a table named directly (not starting      |
// |                           | with a digit)                                        |
// "\X" and "\x" are the two bytes backslash-X and backslash-x.
//
// A target named in the text or the metadata is taken relative to the
// current table's folder, and is given only when TRUEDBF accepts the file:
// record text cannot make anyone open something that is not a table.
#pragma once

#include <string>
#include <string_view>

namespace lexmere::db {

struct LinkTarget {
  std::string table;  // "" when the mark names no acceptable table
  std::string field;  // old-style marks only
  long record = 0;
  std::string text;   // the visible text, trimmed
};

// LINKPROC's resolution of a mark; nothing matched gives an empty target
// and the text unchanged.
LinkTarget resolve_link_mark(std::string_view mark);

// Registers LINKPROC(text, @field, @record).
void register_link_mark_functions();

}  // namespace lexmere::db
