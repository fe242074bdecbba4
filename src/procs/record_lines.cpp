/*
 * Builds one line of text from the current record of a work area, either delimited or as
 * blank-separated values, and flattens line breaks. CSV_BUILD_RECORD and ESCAPE_ASCII_MARKS expose
 * some of this to scripts. delimited_record and spaced_record walk the fields in order, read each
 * value through field_value, and spell non-text values with field_text.
 */
#include "procs/record_lines.h"

#include "procs/export_values.h"
#include "procs/source_table.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rdd/workarea.h"
#include "text/value_text.h"

namespace lexmere::procs {
namespace {

// CSV_BUILD_RECORD(cDelimiter, cQuote): the current record as one line.
xb::Item fnCsvBuildRecord(xb::Args& a) {
  // With no current area, currentOrError yields null and the function returns an empty Item
  // instead of a line.
  xb::rdd::WorkArea* area = xb::rdd::currentOrError("CSV_BUILD_RECORD");
  if (!area) return {};
  return xb::str(delimited_record(*area, a.strAt(0), a.strAt(1)));
}

// ESCAPE_ASCII_MARKS(cText)
xb::Item fnEscapeAsciiMarks(xb::Args& a) { return xb::str(escape_ascii_marks(a.strAt(0))); }

}  // namespace

std::string field_text(const xb::Item& value, char type) {
  if (value.isDate()) return iso_date(value.asDate());
  xb::Item t = text::to_text(value, type);
  // A type to_text cannot spell gives a non-string, so the value's own type is tried; if that also
  // fails, the field contributes an empty string.
  if (!t.isString()) t = text::to_text(value);
  return t.isString() ? t.asString() : std::string();
}

std::string delimited_record(xb::rdd::WorkArea& area, std::string_view delimiter, std::string_view quote) {
  std::string line;
  const int count = static_cast<int>(area.fields().size());
  for (int pos = 1; pos <= count; ++pos) {
    // Delimiters go only between fields, so three fields give two delimiters and none at the end.
    if (pos > 1) line += delimiter;
    const char type = area.fields()[static_cast<size_t>(pos - 1)].type;
    const xb::Item value = field_value(area, pos);
    // A fixed-width field's trailing blanks are its padding; a V value
    // holds its own length, so its trailing blanks are part of it.
    if (type == 'V')
      line += quoted(value.str(), quote);
    else if (is_text_type(type))
      line += quoted(trim_right_blanks(value.str()), quote);
    else
      line += trim_right_blanks(field_text(value, type));
  }
  return line;
}

std::string spaced_record(xb::rdd::WorkArea& area, bool names) {
  std::string line;
  const std::vector<xb::rdd::FieldDesc>& fields = area.fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (names) line += trim_blanks(fields[i].name) + ' ';
    line += field_text(field_value(area, static_cast<int>(i + 1)), fields[i].type);
    line += ' ';
  }
  // For example, fields NAME "Ann  " and AGE 3 with names build "NAME Ann   AGE 3 ", which is
  // trimmed to end at the 3.
  return trim_right_blanks(line);
}

std::string on_one_line(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    // A CR LF pair becomes one blank, not two, so "a\r\nb\rc" gives "a b c".
    if (line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else if (line[i] == '\n' || line[i] == '\r') {
      out += ' ';
    } else {
      out += line[i];
    }
  }
  return out;
}

void register_record_line_functions() {
  static const xb::FuncDef defs[] = {
      {"CSV_BUILD_RECORD", fnCsvBuildRecord},
      {"ESCAPE_ASCII_MARKS", fnEscapeAsciiMarks},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
