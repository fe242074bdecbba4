// The metadata file of a table (".inf"): what the DBF format cannot hold
// (field aliases in alias sets, the index, the stored filter, the visible
// field list, link targets, free text). It lies beside the table under the
// table's name with the extension ".inf", its file-name part in lower case.
//
// The file is text, one entry per line, lines ended by CR LF (LF alone is
// read too):
// | line                              | meaning                                    |
// |-----------------------------------|--------------------------------------------|
// | KEY = value                       | plain key: the line starts with the key    |
// |                                   | (any case), blanks may stand before "=";   |
// |                                   | the value is the rest after the first "=", |
// |                                   | trimmed. The first such line counts.       |
// | NAME[INDEX] = value               | indexed key (list entry): the index is the |
// |                                   | text between the brackets, a number when   |
// |                                   | it starts with a digit                     |
// | DBINFO START n                    | free text of alias set n: every line up to |
// | ...                               | the next line "DBINFO END" (a START line   |
// | DBINFO END                        | without an END is an empty block)          |
// | anything else                     | kept as it is                              |
// Lines inside a DBINFO block are free text: they are never read or
// replaced as keys.
//
// Lines are written as KEY " = " value and NAME "[" INDEX "] = " value.
// A value never holds a line break: one in a value to write becomes a
// blank, so no value can add lines of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::db {

// INF_LINES: the lines of a file as items (strings; a script may have put
// NIL in place of a line, which is not written).
using InfLines = std::vector<xb::Item>;

// The metadata file of a table: its extension replaced by ".inf", the
// file-name part lower-cased (an existing file whose name differs only in
// case is taken instead).
std::string inf_path_for(std::string_view table);

// The lines of a text: split at CR LF or LF; a final line break ends the
// last line (it starts no empty one).
InfLines inf_split(std::string_view text);
// INF_LOAD: the lines of a file; a missing file has none.
InfLines inf_load(const std::string& path);
// The file's text for lines: every non-NIL line followed by CR LF.
std::string inf_text(const InfLines& lines);

// INF_GET (withDefault) and ARR_CFG_READ: a plain key's value; for a key
// "NAME[]" the list of {index, value} of its entries in file order; for
// "DBINFO" the block of the current alias set, each line followed by
// CR LF. With the default, AliasSet reads "1" when it is missing or empty.
xb::Item inf_get(const InfLines& lines, std::string_view key, bool withDefault = true);
// The plain value of a key as text ("" when missing).
std::string inf_value(const InfLines& lines, std::string_view key);
// The numeric value of AliasSet (1 when it is missing or empty).
int inf_alias_set(const InfLines& lines);
// INFREADARR: the text after "=" (left-trimmed) of every entry line of
// NAME[...], in file order.
std::vector<std::string> inf_entries(const InfLines& lines, std::string_view name);

// INF_PUT: sets a key in the lines.
//   - "DBINFO": the blocks of the current alias set are removed; a
//     non-empty value is appended as a new block of its lines.
//   - "NAME[]": every NAME[...] line is removed; each {index, value} pair
//     of the list is written as NAME[index] = value, where the first of
//     the removed lines stood (at the end when there was none); a pair
//     without an index takes its place in the list.
//   - a plain key: the line that INF_GET reads is replaced, or removed when
//     the value is empty; without such a line a non-empty value is
//     appended.
void inf_put(InfLines& lines, std::string_view key, const xb::Item& value);

// INF_WRITE_FILE: writes the lines as the metadata file of `file` (its
// extension replaced by ".inf") through a temporary file renamed over it;
// lines that are all NIL, or none, remove the file. Every cache of the
// file is out of date afterwards. false, after the run time's write error,
// when the file cannot be written.
bool inf_write_file(const InfLines& lines, std::string_view file);

}  // namespace lexmere::db
