/*
 * Registers three script commands that append records to the current work area, each keeping the
 * table marked busy while it runs. SAPPEND opens a second table by name and copies the records of
 * a scope whose condition holds, matching fields by name. APPDELIM reads a text file line by line,
 * splits each line at a delimiter and converts each part through TOTYPE when that function is
 * registered. APPBLANK adds blank records, optionally numbering them past the largest NUMBER value
 * found. Each record appended by APPDELIM or APPBLANK is unlocked right after it is written.
 */
#include "db/table_append.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "db/assist_support.h"
#include "db/progress_blocks.h"
#include "db/table_use.h"
#include "runtime/core/operators.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/rdd_codes.h"

namespace lexmere::db {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

// A line of 32,000 characters or more stops APPDELIM with an error box; records from earlier lines
// stay appended.
constexpr size_t kLongestLine = 32000;

// Reads lines ended by CR LF, CR or LF.
class LineReader {
 public:
  explicit LineReader(std::FILE* in) : in_(in) {}
  // Fills line with the characters before the next line end and answers true; CR LF counts as one
  // ending, and after a lone CR the next byte is pushed back. At end of file it answers true only
  // when it read something, so a last line without an ending is still returned but a final ending
  // adds no empty line.
  bool next(std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getc(in_)) != EOF) {
      any = true;
      if (c == '\n') return true;
      if (c == '\r') {
        int d = std::getc(in_);
        if (d != '\n' && d != EOF) std::ungetc(d, in_);
        return true;
      }
      line += static_cast<char>(c);
    }
    return any;
  }

 private:
  std::FILE* in_;
};

// Adding one delimiter to the end makes every part end at a delimiter, so "a,,b" with "," gives
// "a", "" and "b", and an empty line gives one empty part.
std::vector<std::string> splitAt(const std::string& line, const std::string& delimiter) {
  std::vector<std::string> parts;
  std::string text = line + delimiter;
  size_t pos = 0;
  for (size_t hit; (hit = text.find(delimiter, pos)) != std::string::npos; pos = hit + delimiter.size())
    parts.push_back(text.substr(pos, hit - pos));
  return parts;
}

Item toFieldType(const std::string& text, char type) {
  // Type bytes 0x1A and 0x1C are converted as character text; any other type letter goes to TOTYPE
  // as it stands, and without TOTYPE the text itself is answered.
  char t = type == 0x1A || type == 0x1C ? 'C' : type;
  if (auto* f = xb::Registry::global().find("TOTYPE")) {
    const Item args[] = {xb::str(text), xb::str(std::string(1, t))};
    return xb::callFunction(*f, args);
  }
  return xb::str(text);
}

// SAPPEND(source, condition, scope, step): the source's records of the
// scope for which the condition holds, fields matched by name.
Item fnSAppend(xb::Args& a) {
  WorkArea* dst = assist::current_area();
  if (!dst) return xb::lgc(false);
  assist::BusyTable busy(assist::table_path(*dst));
  // Only the step block is given; when step answers false the loop stops and the command still
  // answers .T.
  ProgressBlocks progress(Item(), a[3]);
  assist::CommandArea source(table_file_name(a.strAt(0)), "", "", true);
  if (!source.ok()) return xb::lgc(false);
  WorkArea& src = source.area();
  Item cond = assist::condition_block(a.strAt(1));
  // The scope starts as the whole source; valid_scope narrows first and last, and an invalid scope
  // answers .F. before anything is copied.
  long first = 1, last = static_cast<long>(src.recCount());
  if (!assist::valid_scope(a.strAt(2), first, last)) return xb::lgc(false);
  xb::rdd::TransInfo info;
  info.src = &src;
  info.dst = dst;
  // Each pair is (source field, destination field), both 1-based; a destination field with no
  // same-named source field gets nothing.
  for (size_t i = 0; i < dst->fields().size(); ++i)
    for (size_t j = 0; j < src.fields().size(); ++j)
      if (src.fields()[j].name == dst->fields()[i].name)
        info.fields.emplace_back(static_cast<int>(j + 1), static_cast<int>(i + 1));
  for (long rec = first; rec <= last; ++rec) {
    if (!progress.step(rec)) break;
    src.goTo(static_cast<uint32_t>(rec));
    // Records failing the condition are skipped; a failed transfer ends the loop without changing
    // the .T. answer.
    if (assist::holds(cond) && !src.transRec(info)) break;
  }
  dst->unlock(0);
  return xb::lgc(true);
}

// APPDELIM(file, delimiter, quote, step): a shared table gets its records
// through a second area of its own, an exclusive one directly.
Item fnAppDelim(xb::Args& a) {
  WorkArea* current = assist::current_area();
  if (!current) return xb::lgc(false);
  std::string path = assist::table_path(*current);
  // The file is opened before the table is marked busy, so a missing file answers .F. without
  // touching the table.
  std::FILE* in = std::fopen(std::string(a.strAt(0)).c_str(), "rb");
  if (!in) {
    assist::error_box("File opening error!");
    return xb::lgc(false);
  }
  assist::BusyTable busy(path);
  std::string delimiter = a.strAt(1).empty() ? std::string(",") : std::string(a.strAt(1));
  std::string quote(a.strAt(2));
  ProgressBlocks progress(Item(), a[3]);
  std::optional<assist::CommandArea> second;
  // For a shared table a second area on the same path takes the records; if it cannot be opened, w
  // is null and no line is read.
  if (current->info(xb::rdd::DBI_SHARED, Item()).asLogical()) second.emplace(path);
  WorkArea* w = second ? (second->ok() ? &second->area() : nullptr) : current;
  bool done = w != nullptr;
  LineReader lines(in);
  std::string line;
  for (long n = 1; done && lines.next(line); ++n) {
    if (line.size() >= kLongestLine) {
      assist::error_box("Line too long! Appending aborted.");
      done = false;
      break;
    }
    if (!progress.step(n)) break;
    if (!w->append(true)) {
      done = false;
      break;
    }
    std::vector<std::string> parts = splitAt(line, delimiter);
    // Extra parts are ignored and fields past the parts stay blank: "A;B;C" with ";" into a
    // two-field table fills A and B.
    size_t count = std::min(parts.size(), w->fields().size());
    for (size_t i = 0; i < count; ++i) {
      std::string value = parts[i];
      // Only the first character of the quote argument is removed, wherever it appears in the
      // part.
      if (!quote.empty()) value.erase(std::remove(value.begin(), value.end(), quote[0]), value.end());
      w->putValue(static_cast<int>(i + 1), toFieldType(value, w->fields()[i].type));
    }
    w->unlock(w->recNo());
  }
  std::fclose(in);
  // .T. also when the step block stopped early; .F. for a long line, a failed append or an area
  // that could not be opened.
  return xb::lgc(done);
}

// APPBLANK(count, number flag)
Item fnAppBlank(xb::Args& a) {
  WorkArea* w = assist::current_area();
  if (!w) return xb::lgc(false);
  assist::BusyTable busy(assist::table_path(*w));
  long count = static_cast<long>(a.intAt(0));
  bool numbered = a.logAt(1) && !w->fields().empty() && w->fields()[0].name == "NUMBER";
  char numberType = numbered ? w->fields()[0].type : 0;
  double next = 0;
  if (numbered) {
    // The scan starts at record 2, so record 1 is not considered; text values go through strtod.
    // With 3 and 7 in records 2 and 3, two new records get 8 and 9.
    for (uint32_t rec = 2; rec <= w->recCount(); ++rec) {
      w->goTo(rec);
      Item v = w->getValue(1);
      double d = v.isNumeric() ? v.asDouble() : std::strtod(v.asString().c_str(), nullptr);
      next = std::max(next, d);
    }
  }
  for (long i = 0; i < count; ++i) {
    // A failed append answers .F. at once; records already appended stay.
    if (!w->append(true)) return xb::lgc(false);
    if (numbered) {
      next += 1;
      w->putValue(1, numberType == 'N' || numberType == 'I' ? Item::number(next, 0)
                                                           : toFieldType(std::to_string(static_cast<long>(next)), 'C'));
    }
    w->unlock(w->recNo());
  }
  return xb::lgc(true);
}

}  // namespace

void register_table_append() {
  static const xb::FuncDef defs[] = {
      {"SAPPEND", fnSAppend, xb::kSideEffect},
      {"APPDELIM", fnAppDelim, xb::kSideEffect},
      {"APPBLANK", fnAppBlank, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::db
