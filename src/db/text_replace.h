// REFORM: replacement of texts in the fields of a table or in a text file.
//
// Replacement pairs are written as text: pairs end at ";", the first blank
// of a pair separates the search text from the replacement (later blanks
// belong to the replacement), and "%" takes the next character literally
// ("%%", "% ", "%;"). A part written as chr(n) terms joined with "+"
// ("chr(13)+chr(10)") stands for those characters; any other part is plain
// text (nothing in a pair is evaluated). A last pair without ";" counts when
// its search text is not empty. An array of {from, to} pairs may be given
// instead.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::db {

using ReplacementPairs = std::vector<std::pair<std::string, std::string>>;

// Pairs "from to" separated by ";" ("%" takes the next character as it
// is). A part that opens with chr( but is not chr(n) terms joined with "+"
// is left out, and the first such part is kept in *not_understood.
ReplacementPairs parse_replacement_pairs(std::string_view text, std::string* not_understood = nullptr);
// The pairs from a text or from an array of {from, to}.
ReplacementPairs replacement_pairs_of(const xb::Item& pairs);

// Every pair replaced in the text, in order.
std::string apply_replacement_pairs(std::string text, const ReplacementPairs& pairs);

// The text file rewritten with the pairs: read in pieces of 1 MiB that end
// at a line end (CR LF), written to a unique temporary file beside it; the
// file is then kept as stem + ".bak" and the new text takes its name.
// "File opening error!" / "File creation error!" boxes when it cannot be
// read or the temporary file not made (false then, nothing changed).
bool replace_in_text_file(const std::string& file, const ReplacementPairs& pairs);

// Registers REFORM.
void register_text_replace();

}  // namespace lexmere::db
