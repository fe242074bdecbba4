// TEXT2DBF: a delimited text file as a new table whose fields are all
// variable-length (V) fields. The first line gives the field names (or
// only their number); a header that cannot name fields, or no delimiter at
// all, gives a table of one field that takes each line whole.
//
// Values are cut as DLMCOPY writes them (procs/delimited_values.h), so the
// program's own exports come back whole: quoted and unquoted values side by
// side, doubled quotes, empty values, line ends inside quoted values. Each
// line ends at its own first line end. Values that cannot be stored (more
// values than fields) and an import cut short make it answer false, after a
// message; nothing is dropped without one.
#include <algorithm>
#include <limits>

#include "db/table_use.h"
#include "procs/delimited_values.h"
#include "procs/import_functions.h"
#include "procs/new_table.h"
#include "procs/text_lines.h"
#include "procs/trapped.h"
#include "procs/user_message.h"
#include "procs/utf8_values.h"
#include "runtime/core/blanks.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"
#include "runtime/rdd/workarea.h"
#include "shell/paths.h"

namespace lexmere::procs {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSkipping = "Skipping field structure...";
constexpr size_t kLongLine = 32000;
constexpr size_t kNameLength = 10;
constexpr long kStatusEvery = 1000;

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

struct Header {
  std::vector<std::string> names;
  bool one_field = false;
};

// The text of the values from the first to the end, as the message of a
// header error shows the rest of the line.
std::string rest_of_line(std::span<const std::string> values, size_t first, const std::string& delimiter) {
  std::string rest;
  for (size_t i = first; i < values.size(); ++i) rest += values[i] + delimiter;
  return rest;
}

// The field names of the first line's values. Each header error is told to
// the user and leaves the table at one field.
Header read_header(std::span<const std::string> values, const Text2DbfArgs& args, const std::string& delimiter) {
  Header header;
  for (size_t i = 0; i < values.size(); ++i) {
    if (!args.names) {
      header.names.push_back("FIELD" + std::to_string(header.names.size() + 1));
      continue;
    }
    const std::string name = xb::upperAscii(xb::trimSpaces(values[i]));
    if (name.empty()) {
      tell_user("Wrong syntax: " + (i > 0 ? delimiter : std::string()) + rest_of_line(values, i + 1, delimiter) + "! " +
                std::string(kSkipping));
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

// The records of the text, each cut into its values.
class RecordReader {
 public:
  RecordReader(TextLines& in, bool utf8, const std::string& delimiter, const std::string& quote)
      : in_(in), utf8_(utf8), values_(delimiter, quote) {}

  bool at_end() const { return in_.at_end(); }
  // Reads again from an offset, as from the first line.
  void restart(long pos) {
    in_.seek(pos);
    lines_read_ = first_line_ = unclosed_ = first_unclosed_ = 0;
    never_closed_from_ = kNowhere;
  }
  // The number of the line the last record began on (1 for the first).
  long line_number() const { return first_line_; }
  // Lines whose quoted value was never closed, each read alone to its end.
  long unclosed() const { return unclosed_; }
  long first_unclosed() const { return first_unclosed_; }

  // The next record's values. A line whose last quoted value is still open
  // goes on with the next lines until it closes; one that no later line
  // closes is read alone, its value running to the line's end.
  std::span<const std::string> next() {
    const long start = in_.position();
    first_line_ = ++lines_read_;
    values_.clear();
    feed_line();
    const long after_first = in_.position();
    long joined = 0;
    // Whether an open value closes depends on the lines after it alone: the
    // lines from never_closed_from_ on were all read inside an open value
    // and left it open, so a value open there is never closed and need not
    // be looked for again (a file of lines that each close one quote and
    // open another would otherwise be read to its end once per line).
    const bool may_close = after_first < never_closed_from_;
    while (may_close && values_.in_quotes() && !in_.at_end()) {
      values_.feed(ending_);
      feed_line();
      ++joined;
    }
    if (values_.in_quotes()) {
      if (unclosed_++ == 0) first_unclosed_ = first_line_;
      if (joined > 0) {
        never_closed_from_ = after_first;
        in_.seek(start);
        values_.clear();
        feed_line();
        joined = 0;
      }
    }
    lines_read_ += joined;
    return values_.finish();
  }

 private:
  // The next line into the values, converted from UTF-8 when the file is.
  // The line's buffers live across lines: a million-line file then
  // allocates for its longest lines only.
  void feed_line() {
    raw_ = in_.next(&ending_);
    if (!utf8_) return values_.feed(raw_);
    text_.clear();
    utf8_value_to_lxm(raw_, text_);
    values_.feed(text_);
  }

  TextLines& in_;
  bool utf8_;
  DelimitedValues values_;
  std::string raw_, text_, ending_;
  long lines_read_ = 0;
  long first_line_ = 0;
  long unclosed_ = 0;
  long first_unclosed_ = 0;
  static constexpr long kNowhere = std::numeric_limits<long>::max();
  long never_closed_from_ = kNowhere;
};

class Importer {
 public:
  Importer(const Text2DbfArgs& args, NewTable& table) : args_(args), area_(table.area()) {}

  // Every line into FIELD1. A line too long ends the import; the lines
  // before it are kept.
  bool lines_whole(TextLines& in, bool utf8) {
    while (!in.at_end()) {
      std::string line = in.next();
      if (line.size() >= kLongLine) {
        tell_user("Line too long! Appending aborted.");
        complete_ = false;
        return true;
      }
      if (!append()) return false;
      if (!line.empty() && !area_.putValue(1, xb::str(utf8 ? utf8_value_to_lxm(line) : line))) return false;
    }
    return true;
  }

  // Every record into the fields in order. Values past the last field are
  // counted and told, not stored (empty ones, as a delimiter at the end of
  // a line gives, lose nothing).
  bool records(RecordReader& in, size_t fields) {
    long extra = 0, first_extra = 0;
    while (!in.at_end()) {
      const std::span<const std::string> values = in.next();
      if (!append()) return false;
      for (size_t i = 0; i < values.size() && i < fields; ++i)
        if (!values[i].empty() && !area_.putValue(static_cast<int>(i + 1), xb::str(values[i]))) return false;
      const bool lost = std::any_of(values.begin() + static_cast<long>(std::min(fields, values.size())), values.end(),
                                    [](const std::string& v) { return !v.empty(); });
      if (lost && extra++ == 0) first_extra = in.line_number();
    }
    if (in.unclosed() > 0)
      tell_user(std::to_string(in.unclosed()) + " line(s) hold a quote that is never closed; each was read to its end" +
                " (the first: line " + std::to_string(in.first_unclosed()) + ")");
    if (extra > 0) {
      tell_user(std::to_string(extra) + " line(s) hold more values than the table has fields; the values past field " +
                std::to_string(fields) + " were not stored (the first: line " + std::to_string(first_extra) + ")");
      complete_ = false;
    }
    return true;
  }

  // False when some of the text did not reach the table.
  bool complete() const { return complete_; }

 private:
  bool append() {
    if (!area_.append(true)) return false;
    if (++records_ % kStatusEvery == 0 && args_.status.isBlock())
      xb::evalBlock(args_.status, std::vector<xb::Item>{xb::str("Appending record " + std::to_string(records_))});
    return true;
  }

  const Text2DbfArgs& args_;
  xb::rdd::WorkArea& area_;
  long records_ = 0;
  bool complete_ = true;
};

}  // namespace

bool text_to_dbf(const Text2DbfArgs& args) {
  if (args.source.empty()) return false;
  TextLines in;
  if (!in.open(args.source)) {
    tell_user("Cannot read " + args.source + "!");
    return false;
  }
  if (args.target.empty()) {
    tell_user("Cannot write " + args.target + ": no file at all!");
    return false;
  }
  if (const std::string clash = xb::rdd::targetClash(
          args.source, xb::rdd::FileKind::File, db::table_file_name(args.target), xb::rdd::FileKind::Table);
      !clash.empty()) {
    tell_user(clash);
    return false;
  }
  std::string delimiter = args.delimiter;
  if (shell::lower_ascii(xb::trimSpaces(delimiter)) == "tab" || shell::lower_ascii(xb::trimSpaces(delimiter)) == "chr(9)") delimiter = "\t";
  bool one_field = delimiter.empty();
  if (one_field) tell_user("No delimiter: " + std::string(kSkipping));

  bool utf8 = args.utf8;
  long data_start = 0;
  if (in.read(0, static_cast<long>(kByteOrderMark.size())) == kByteOrderMark) {
    utf8 = true;
    data_start = static_cast<long>(kByteOrderMark.size());
  }
  in.seek(data_start);
  RecordReader records(in, utf8, delimiter, args.quote);
  std::vector<std::string> names;
  if (!one_field) {
    Header header = read_header(records.next(), args, delimiter);
    one_field = header.one_field;
    names = std::move(header.names);
  }
  // Without names in the first line, it is data like the others.
  if (one_field || !args.names) {
    records.restart(data_start);
  }

  std::string error;
  NewTable table;
  bool ok = table.prepare(args.target, &error) &&
            table.create(one_field ? xb::str("FIELD1,V,6:") : structure_of(names), 0, &error) &&
            table.open("_SYSTEXT2DBF", &error);
  bool complete = true;
  if (ok) {
    ok = trapped(
        [&] {
          Importer importer(args, table);
          const bool done = one_field ? importer.lines_whole(in, utf8) : importer.records(records, names.size());
          complete = importer.complete();
          return done;
        },
        &error);
    ok = ok && table.commit(&error);
  }
  if (!ok) {
    tell_user("Cannot create " + table.target() + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  return complete;
}

}  // namespace lexmere::procs
