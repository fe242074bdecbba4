// Printing records into RTF: each record expanded through a template,
// converted to RTF record by record into a file that a text view opens.
// The notes of the fields printed become footnotes at their numbers,
// numbered on through the printout, as the text editor writes them.
#pragma once

#include <optional>
#include <string>

#include "dbwin/db_table.h"
#include "dbwin/print_layout.h"

namespace lexmere::dbwin {

// Writes "_temp_.rtf" in the private temporary folder: the RTF header,
// "\deftab2880 ", the heading (or the table's path, centred), then from
// the first record on, count records (fewer at the end of the table or when
// the Break key is down), each "{", a line break, its RTF and "}".
// With a heading, records that [@...] took into a group are skipped. The
// table's current record stays. The file's path; "" when it cannot be
// written.
std::string print_records_rtf(DbTable& table, long first, long count, const std::string& tmpl,
                              const std::optional<std::string>& heading);

// Prints through the table's layout. With options (stored in the layout
// first) into the database's name with ".rtf" (an existing file only when
// the user answers Yes to "File %s exists, overwrite?"), from the start
// record;
// without, one record from the current one into "_temp_.rtf". The margins
// in twips, the first-line indent and, unless the lines per inch are 0, an
// exact line height of 144,000 / (lines per inch x 100); each record in
// the nested form, "\par" after it (twice with LINE_FEED). Negative
// margins and indent count as 0, negative lines per inch as the default.
std::string print_records_layout(DbTable& table, const std::optional<PrintOptions>& options);

}  // namespace lexmere::dbwin
