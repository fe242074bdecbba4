// TEXT2DBF: a delimited text file as a new table whose fields are all
// variable-length (V) fields. The first line gives the field names (or
// only their number); a header that cannot name fields, or no delimiter at
// all, gives a table of one field that takes each line whole.
//
// Fields are cut by the program's own rules, not RFC 4180: with a quote
// string each piece is the text between the next two quotes, followed by
// the delimiter; data lines are first rewritten so that quoted and unquoted
// neighbours line up (see quote_line()).
#include <algorithm>

#include "db/table_use.h"
#include "db/text_replace.h"
#include "procs/import_functions.h"
#include "procs/new_table.h"
#include "procs/text_lines.h"
#include "procs/user_message.h"
#include "procs/trapped.h"
#include "runtime/core/blanks.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/workarea.h"
#include "shell/paths.h"
#include "text/lxm_codec.h"

namespace lexmere::procs {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSkipping = "Skipping field structure...";
constexpr size_t kLongLine = 32000;
constexpr size_t kNameLength = 10;
constexpr long kStatusEvery = 1000;

// Drops the text up to and including the next token. A token that is not
// there drops all but its length - 1 first bytes, as the xBase idiom
// SUBSTR(s, AT(token, s) + LEN(token)) does.
void skip_past(std::string_view& rest, std::string_view token) {
  const size_t at = rest.find(token);
  const size_t drop = at == std::string_view::npos ? token.size() - 1 : at + token.size();
  rest.remove_prefix(std::min(drop, rest.size()));
}

// The next piece of a line that ends with the delimiter. A line without a
// further delimiter ends there.
std::string_view cut_piece(std::string_view& rest, std::string_view delimiter, std::string_view quote) {
  std::string_view piece;
  if (!quote.empty()) {
    skip_past(rest, quote);
    const size_t at = rest.find(quote);
    if (at != std::string_view::npos) piece = rest.substr(0, at);
    skip_past(rest, quote);
  } else {
    const size_t at = rest.find(delimiter);
    if (at != std::string_view::npos) piece = rest.substr(0, at);
  }
  const size_t at = rest.find(delimiter);
  rest.remove_prefix(at == std::string_view::npos ? rest.size() : at + delimiter.size());
  return piece;
}

// How a data line is made ready for cutting with quotes, after a quote is
// put in front, in this order: delimiter+quote becomes
// quote+delimiter+quote, then quote+delimiter becomes quote+delimiter+quote;
// doubled quotes are made single twice over.
db::ReplacementPairs quote_rewriting(const std::string& delimiter, const std::string& quote) {
  return {{delimiter + quote, quote + delimiter + quote},
          {quote + delimiter, quote + delimiter + quote},
          {quote + quote, quote},
          {quote + quote, quote}};
}

bool is_name_character(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// VAL() of a name above 0: a name that begins with a number ("2x").
bool has_numeric_value(std::string_view name) {
  for (char c : name) {
    if (c < '0' || c > '9') break;
    if (c != '0') return true;
  }
  return false;
}

enum class HeaderError { None, Syntax, Invalid, Duplicate };

struct Header {
  std::vector<std::string> names;
  bool one_field = false;
};

// The field names of the first line (its delimiter appended). Each header
// error is told to the user and leaves the table at one field.
Header read_header(const std::string& first, const Text2DbfArgs& args, const std::string& delimiter) {
  Header header;
  std::string_view rest = first;
  while (!rest.empty()) {
    const std::string_view before = rest;
    const std::string name = xb::upperAscii(xb::trimSpaces(cut_piece(rest, delimiter, args.quote)));
    if (!args.names) {
      header.names.push_back("FIELD" + std::to_string(header.names.size() + 1));
      continue;
    }
    if (name.empty()) {
      tell_user("Wrong syntax: " + std::string(before) + "! " + std::string(kSkipping));
      header.one_field = true;
      break;
    }
    const bool bad_character =
        !std::all_of(name.begin(), name.end(), [](char c) { return is_name_character(static_cast<unsigned char>(c)); });
    if (bad_character || has_numeric_value(name)) {
      tell_user("Invalid field name: " + name + "! " + std::string(kSkipping));
      header.one_field = true;
      break;
    }
    // Field names hold ten characters: two names that agree in their first
    // ten would name one field.
    const std::string cut = name.substr(0, kNameLength);
    if (std::find(header.names.begin(), header.names.end(), cut) != header.names.end()) {
      tell_user("Duplicate field name: " + name + "! " + std::string(kSkipping));
      header.one_field = true;
      continue;
    }
    header.names.push_back(cut);
  }
  return header;
}

xb::Item structure_of(const std::vector<std::string>& names) {
  xb::Item rows = xb::Item::array();
  for (const std::string& name : names)
    rows.asArray()->items.push_back(xb::makeArray({xb::str(name), xb::str("V"), xb::num(6), xb::num(0)}));
  return rows;
}

class Importer {
 public:
  Importer(const Text2DbfArgs& args, TextLines& in, NewTable& table, bool utf8)
      : args_(args), in_(in), area_(table.area()), utf8_(utf8) {}

  // Every line into FIELD1. A line too long ends the import; the lines
  // before it are kept.
  bool lines_whole() {
    while (!in_.at_end()) {
      std::string line = in_.next();
      if (line.size() >= kLongLine) {
        tell_user("Line too long! Appending aborted.");
        return true;
      }
      if (!append()) return false;
      if (!line.empty() && !area_.putValue(1, xb::str(text_of(line)))) return false;
    }
    return true;
  }

  bool lines_cut(size_t fields, const std::string& delimiter) {
    const db::ReplacementPairs rewriting = quote_rewriting(delimiter, args_.quote);
    // The line's buffers live across lines: a million-line file then
    // allocates for its longest lines only.
    std::string raw, text, line;
    while (!in_.at_end()) {
      raw = in_.next();
      text.clear();
      if (utf8_) text::utf8_to_lxm(raw, text);
      else text.swap(raw);
      if (!text.ends_with(delimiter)) text += delimiter;
      if (args_.quote.empty()) {
        line.swap(text);
      } else {
        line.assign(args_.quote);
        line += text;
        line = db::apply_replacement_pairs(std::move(line), rewriting);
      }
      if (!append()) return false;
      std::string_view rest = line;
      for (size_t i = 0; i < fields && !rest.empty(); ++i) {
        const std::string_view piece = cut_piece(rest, delimiter, args_.quote);
        if (!piece.empty() && !area_.putValue(static_cast<int>(i + 1), xb::str(std::string(piece)))) return false;
      }
    }
    return true;
  }

 private:
  std::string text_of(const std::string& line) const { return utf8_ ? text::utf8_to_lxm_new(line) : line; }

  bool append() {
    if (!area_.append(true)) return false;
    if (++records_ % kStatusEvery == 0 && args_.status.isBlock())
      xb::evalBlock(args_.status, std::vector<xb::Item>{xb::str("Appending record " + std::to_string(records_))});
    return true;
  }

  const Text2DbfArgs& args_;
  TextLines& in_;
  xb::rdd::WorkArea& area_;
  bool utf8_;
  long records_ = 0;
};

}  // namespace

bool text_to_dbf(const Text2DbfArgs& args) {
  if (args.source.empty()) return false;
  TextLines in;
  if (!in.open(args.source)) {
    tell_user("Cannot read " + args.source + "!");
    return false;
  }
  if (args.target.empty() || is_same_file(args.source, db::table_file_name(args.target))) {
    tell_user("Cannot write " + args.target + ": it is the source itself or no file at all!");
    return false;
  }
  std::string delimiter = args.delimiter;
  if (shell::lower_ascii(xb::trimSpaces(delimiter)) == "tab" || shell::lower_ascii(xb::trimSpaces(delimiter)) == "chr(9)") delimiter = "\t";
  bool one_field = delimiter.empty();
  if (one_field) tell_user("No delimiter: " + std::string(kSkipping));

  bool utf8 = args.utf8;
  std::string first = in.next();
  long data_start = 0;
  if (first.starts_with(kByteOrderMark)) {
    first.erase(0, kByteOrderMark.size());
    utf8 = true;
    data_start = static_cast<long>(kByteOrderMark.size());
  }
  std::vector<std::string> names;
  if (!one_field) {
    Header header = read_header(first + delimiter, args, delimiter);
    one_field = header.one_field;
    names = std::move(header.names);
  }
  // Without names in the first line, it is data like the others.
  if (one_field || !args.names) in.seek(data_start);

  std::string error;
  NewTable table;
  bool ok = table.prepare(args.target, &error) &&
            table.create(one_field ? xb::str("FIELD1,V,6:") : structure_of(names), 0, &error) &&
            table.open("_SYSTEXT2DBF", &error);
  if (ok) {
    ok = trapped(
        [&] {
          Importer importer(args, in, table, utf8);
          return one_field ? importer.lines_whole() : importer.lines_cut(names.size(), delimiter);
        },
        &error);
    ok = ok && table.commit(&error);
  }
  if (!ok) {
    tell_user("Cannot create " + table.target() + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
