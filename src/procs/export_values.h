// Field values as the exports write them: the text pipeline (markup dropped
// on request, the marks "^", "_" and "~" kept as plain characters on request,
// trailing blanks removed, NUL bytes made blanks, then Unicode), numbers in
// their shortest decimal form, dates as yyyy-mm-dd, and the quoting of
// names and literals.
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/item.h"

namespace lexmere::procs {

struct TextOptions {
  bool remove_tags = false;   // style codes, hidden link parts and notes dropped
  bool escape_marks = false;  // ESCAPE_ASCII_MARKS before the conversion
};

// Every "^", "_" and "~" replaced by its escape "{U+005E}", "{U+005F}",
// "{U+007E}", so the conversion to Unicode writes the plain character
// instead of the combining mark the font table may name.
std::string escape_ascii_marks(std::string_view text);

std::string trim_right_blanks(std::string_view text);
// Without leading and trailing blanks.
std::string trim_blanks(std::string_view text);
// A field value as text (TOSTRING) without trailing blanks; "" for a value
// that has no text.
std::string value_text(const xb::Item& value);
// A NUL byte ends a marked-up text: inside a value it becomes a blank.
void replace_nul_bytes(std::string& text);

// A text value of the internal marked-up text made ready for conversion:
// DESTYLE, the mark escapes, trailing blanks removed, NUL bytes as blanks.
std::string prepared_text(std::string_view value, const TextOptions& options);
// The same converted to UTF-8.
std::string utf8_value(std::string_view value, const TextOptions& options);
// The same without a copy where the text needs no change: a view into
// `value`, else into `buffer`, which holds the converted text.
std::string_view utf8_value(std::string_view value, const TextOptions& options, std::string& buffer);

// The number with its own decimals and no blanks (see xb::plainNumber).
std::string number_text(const xb::Item& number);
// yyyy-mm-dd; "" for the empty date.
std::string iso_date(long julian);

// text between two copies of quote, every quote inside doubled: SQL
// literals ('), SQL names ("), backquoted names (`), delimited fields.
std::string quoted(std::string_view text, char quote);
std::string quoted(std::string_view text, std::string_view quote);

// UTF-16LE bytes to UTF-8 (diagnostics of the ODBC drivers).
std::string utf8_from_ucs2(std::u16string_view units);

}  // namespace lexmere::procs
