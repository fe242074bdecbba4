/*
 * Resolves a link query to a target table and record. resolve builds a LinkPlan either from an
 * explicitly given table or, through planFromCurrentTable, from the fields and metadata of the
 * current table. It then makes the target path absolute against the current table's folder and
 * opens it in the link area. Finally it positions the record by number, by native comparison of a
 * field, or by the full-text search. ResolverScope saves and restores the search engine's
 * position, its message suppression and the selected area around all of this. lx_link turns script
 * breaks and errors into an empty answer, and fnLxLink and fnMatch expose it to scripts.
 */
#include "dbwin/link_resolver.h"

#include <cstdlib>

#include "db/field_access.h"
#include "db/field_ref.h"
#include "db/record_search.h"
#include "db/table_metadata.h"
#include "db/table_use.h"
#include "dbwin/link_commands.h"
#include "dbwin/script_calls.h"
#include "dbwin/search_state.h"
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "shell/paths.h"

namespace lexmere::dbwin {

// A lookup with this value and no record number leaves the target open and selected in the link
// area and returns its path; planFromCurrentTable does not take it as a text override.
const char kPrintLookup[] = "__PRINT__";

namespace {

using xb::Item;
using xb::rdd::AreaTable;
using xb::rdd::WorkArea;

std::string upper(std::string s) { return xb::upperAscii(s); }
// ASCII only: bytes outside A-Z pass unchanged; used to build lower-case file names from field
// names.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The value of a field of the current record as text, trailing blanks
// dropped; "" when there is no such field.
std::string fieldText(WorkArea& w, const std::string& name) {
  // Positions are 1-based (fields()[pos - 1] elsewhere), so 0 means no such field.
  int pos = db::field_position_of_name(w, name);
  if (!pos) return {};
  Item v = w.getValue(pos);
  std::string s = v.isString() ? v.asString() : edit_text(v);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A numeric value is taken as an integer; any other value is trimmed and parsed with strtol, so
// "42abc" gives 42 and non-numeric text gives 0.
long fieldNumber(WorkArea& w, const std::string& name) {
  int pos = db::field_position_of_name(w, name);
  if (!pos) return 0;
  Item v = w.getValue(pos);
  if (v.isNumeric()) return static_cast<long>(v.asInt());
  return std::strtol(std::string(trim_blanks(v.str())).c_str(), nullptr, 10);
}

// Only the base name is checked for a dot, so "a.b/name" becomes "a.b/name.dbf" while "name.txt"
// stays; an empty name stays empty.
std::string withDbf(std::string name) {
  if (!name.empty() && shell::path_basename(name).find('.') == std::string::npos) name += ".dbf";
  return name;
}

// "/x/indoeuet.dbf" gives "indoeuet"; only the last extension is dropped.
std::string stemOf(const std::string& table) {
  std::string base = shell::path_basename(table);
  size_t dot = base.rfind('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

// What the current table says about a field's link: the target, the lookup
// field, the text and the number.
struct LinkPlan {
  std::string target;
  std::string lookup_field;
  std::string text;
  long number = 0;
  bool empty_answer = false;  // PRNUM asked for a file name: ""
};

LinkPlan planFromCurrentTable(WorkArea& w, const LinkQuery& q) {
  LinkPlan p;
  std::string table = db::current_table_name();
  std::string folder = shell::path_dirname(table);
  std::string f = upper(std::string(trim_blanks(q.field)));
  // The metadata key named like the upper-cased field overrides the conventions; each branch below
  // only fills the target when this is empty.
  p.target = withDbf(text_of(db::inf_read("", xb::str(f))));
  bool etymological = db::field_position_of_name(w, "PROTO") > 0;
  // A word list is recognised by its first two fields, in order, being NUMBER and WORD.
  bool wordList = w.fieldCount() >= 2 && w.fields()[0].name == "NUMBER" && w.fields()[1].name == "WORD";
  // PRNUM is excluded so that it is not read as the companion of a field "PR"; its own branch
  // handles it.
  bool endsNum = endsWith(f, "NUM") && f != "PRNUM";
  // "ROOTNUM" gives companion "ROOT"; any other field is its own companion.
  std::string companion = endsNum ? f.substr(0, f.size() - 3) : f;
  bool hasNumCompanion = !endsNum && db::field_position_of_name(w, f + "NUM") > 0;

  if (etymological && f == "PRNUM") {
    p.number = fieldNumber(w, "PRNUM");
    // PROTO's text is only wanted when there is no positive number to go to.
    if (p.number <= 0) p.text = fieldText(w, "PROTO");
    // A logical lookup on PRNUM asks for a file name; empty_answer makes resolve return "" before
    // any path is built.
    if (q.lookup.isLogical()) p.empty_answer = true;
    if (p.target.empty() && !p.empty_answer) p.target = parent_file(table);
    std::string stem = stemOf(table);
    // Stem "indoeuet" gives lookup field "indoeu"; a stem of two characters or fewer gives "", and
    // the text then goes to the full-text search.
    p.lookup_field = stem.size() > 2 ? stem.substr(0, stem.size() - 2) : std::string();
  } else if (etymological && (endsNum || hasNumCompanion)) {
    p.number = fieldNumber(w, companion + "NUM");
    p.text = fieldText(w, companion);
    // Field ROOT (or ROOTNUM) gives "<folder>rootet.dbf".
    if (p.target.empty()) p.target = folder + lower(companion) + "et.dbf";
    p.lookup_field = "PROTO";
  } else if (wordList) {
    if (p.target.empty()) {
      std::string proto = text_of(db::inf_read("", xb::str("PROTO")));
      p.target = proto.empty() ? folder + stemOf(table) + "et.dbf" : withDbf(proto);
    }
    // For XNUM the text comes from X and the number from XNUM itself; for X it is the other way
    // round. NUMBER and WORD themselves yield neither.
    if (endsNum) {
      p.text = fieldText(w, companion);
      p.number = fieldNumber(w, f);
    } else if (f != "NUMBER" && f != "WORD") {
      p.text = fieldText(w, f);
      p.number = fieldNumber(w, f + "NUM");
    }
    p.lookup_field = "PROTO";
  } else {
    int pos = db::field_position_of_name(w, f);
    // A missing field is treated as character, so its (empty) text is taken.
    char type = pos ? w.fields()[pos - 1].type : 'C';
    if (type == 'N' || type == 'I')
      p.number = fieldNumber(w, f);
    else
      p.text = fieldText(w, f);
    // No lookup field is set here, so a text reaches the target only through the full-text search.
    // "AUTHORREC" gives "author.dbf".
    if (p.target.empty()) p.target = lower(endsWith(f, "REC") ? f.substr(0, f.size() - 3) : f) + ".dbf";
  }
  // A non-empty lookup string replaces whatever the record supplied, and the number is cleared so
  // the text is searched.
  if (q.lookup.isString() && !q.lookup.asString().empty() && q.lookup.asString() != kPrintLookup) {
    p.text = q.lookup.asString();
    p.number = 0;
  }
  return p;
}

// The first record from the top whose field, trimmed, equals the text
// trimmed; false at the end.
bool locateEqual(WorkArea& w, int pos, const std::string& text) {
  // Both sides are trimmed before comparing; on failure the table is left at eof, which resolve
  // then undoes.
  std::string wanted(trim_blanks(text));
  for (w.goTop(); !w.eof(); w.skip(1)) {
    Item v = db::lx_field_get(xb::num(pos));
    if (trim_blanks(v.isString() ? v.asString() : edit_text(v)) == wanted) return true;
  }
  return false;
}

// A linear scan from the top, used when the physical record number does not carry the wanted
// NUMBER value.
bool locateNumber(WorkArea& w, int pos, long number) {
  for (w.goTop(); !w.eof(); w.skip(1))
    if (w.getValue(pos).asInt() == number) return true;
  return false;
}

void fullTextSearch(WorkArea& w, const std::string& text) {
  w.goTop();
  call("LXCONTINUE", {xb::num(0), xb::str(text), xb::num(0)});
}

// Restores the resolver's surroundings on every way out: the heap search
// position, message suppression, the selected area; area 15 is closed
// unless it is to stay open.
class ResolverScope {
 public:
  // The position is reset so the search starts afresh, and suppression is switched on so that the
  // search routines stay silent while resolving.
  ResolverScope() : position_(search_engine().position), suppress_(search_engine().suppress),
                    area_(AreaTable::global().current()) {
    search_engine().position = SearchPosition{};
    search_engine().suppress = true;
  }
  ~ResolverScope() {
    // keep_open leaves area 15 open and selected for the caller (the print lookup); otherwise the
    // previous area is selected again.
    if (opened && !keep_open) AreaTable::global().close(kLinkArea);
    if (!keep_open) AreaTable::global().select(area_);
    search_engine().position = position_;
    search_engine().suppress = suppress_;
  }
  ResolverScope(const ResolverScope&) = delete;
  ResolverScope& operator=(const ResolverScope&) = delete;
  bool opened = false;
  bool keep_open = false;

 private:
  SearchPosition position_;
  bool suppress_;
  int area_;
  LinkResolverSearch resolving_;
};

LinkAnswer resolve(const LinkQuery& q, bool& endOfSearch) {
  ResolverScope scope;
  LinkAnswer answer;
  WorkArea* w = AreaTable::global().currentArea();
  std::string folder = shell::path_dirname(db::current_table_name());
  LinkPlan p;
  // With a given table the field is the lookup field and the lookup value is the text; there is no
  // number.
  bool tableGiven = !trim_blanks(q.table).empty();
  if (tableGiven) {
    p.target = withDbf(std::string(trim_blanks(q.table)));
    p.lookup_field = std::string(trim_blanks(q.field));
    p.text = text_of(q.lookup);
  } else {
    if (!w) return answer;
    p = planFromCurrentTable(*w, q);
    if (p.empty_answer) return answer;
  }
  // A relative target is taken as lying in the current table's folder.
  p.target = shell::path_slashes(p.target);
  if (!p.target.empty() && p.target.front() != '/') p.target = folder + p.target;
  std::string existing = p.target.empty() ? std::string() : shell::path_find_existing(p.target);
  // A logical lookup only asks for the target path: nothing is opened and "" means it does not
  // exist.
  if (q.lookup.isLogical()) {
    answer.text = existing;
    return answer;
  }
  if (existing.empty()) {
    // Callers that ask for a result field, such as MATCH, get no message box.
    if (!q.result_field) {
      show_message(p.target.empty() ? "File name not specified!" : p.target + " not found!", "Error");
    }
    return answer;
  }
  answer.target = existing;
  AreaTable::global().select(kLinkArea);
  // Set before the use so the destructor closes area 15 even when opening fails.
  scope.opened = true;
  db::UseRequest use;
  use.file = existing;
  use.area = kLinkArea;
  db::lx_use(use);
  WorkArea* t = AreaTable::global().currentArea();
  if (!t) return answer;
  // The record to fall back to when the search ends without a hit.
  uint32_t saved = t->recNo();
  bool searched = false;
  if (tableGiven) {
    int pos = p.lookup_field.empty() ? 0 : db::field_position_of_name(*t, p.lookup_field);
    if (pos)
      db::normalised_search(*t, xb::str(p.text), pos);
    else
      fullTextSearch(*t, p.text);
    searched = true;
  } else {
    if (p.number > 0) {
      t->goTo(static_cast<uint32_t>(p.number));
      int numberField = db::field_position_of_name(*t, "NUMBER");
      // Number 12 with a NUMBER field: record 12 is used if its NUMBER is 12, otherwise the table
      // is scanned for NUMBER 12.
      if (numberField && !t->eof() && t->getValue(numberField).asInt() != p.number)
        locateNumber(*t, numberField, p.number);
    } else if (q.lookup.isString() && q.lookup.asString() == kPrintLookup) {
      scope.keep_open = true;
      answer.text = existing;
      return answer;
    } else {
      // Going past the last record leaves the table at eof, so nothing counts as found unless the
      // text search below moves it.
      t->goTo(t->recCount() + 1);
    }
    if (!p.text.empty() && p.number <= 0) {
      int pos = p.lookup_field.empty() ? 0 : db::field_position_of_name(*t, p.lookup_field);
      if (pos)
        locateEqual(*t, pos, p.text);
      else
        fullTextSearch(*t, p.text);
      searched = true;
    }
  }
  bool atEnd = t->eof();
  if (atEnd) {
    t->goTo(saved);
    // "End of search!" is only reported when no search ran, such as a number past the end or no
    // number and no text, and no result field was asked for.
    endOfSearch = !searched && !q.result_field;
  }
  answer.found = !atEnd;
  answer.record = static_cast<long>(t->recNo());
  // Without a result field the answer text is the target path; with one, it is the field's text,
  // or RECORD()'s value when the field name is empty.
  if (!q.result_field) {
    answer.text = existing;
  } else if (!atEnd) {
    answer.text = q.result_field->empty() ? text_of(call("RECORD")) : fieldText(*t, *q.result_field);
  }
  return answer;
}

// A fourth argument switches to the result-field mode even when blank; blank then means RECORD().
LinkQuery queryOf(xb::Args& a) {
  LinkQuery q;
  q.field = std::string(a.strAt(0));
  q.lookup = a[1];
  q.table = std::string(a.strAt(2));
  if (a.size() >= 4) q.result_field = std::string(trim_blanks(a.strAt(3)));
  return q;
}

Item fnLxLink(xb::Args& a) {
  LinkQuery q = queryOf(a);
  LinkAnswer answer = lx_link(q);
  // A logical lookup returns just the path; others return {text, record}.
  if (q.lookup.isLogical()) return xb::str(answer.text);
  return xb::makeArray({xb::str(answer.text), xb::num(answer.record)});
}

// MATCH(field, result field): the record's text through LXLINK; the current
// record stays.
Item fnMatch(xb::Args& a) {
  WorkArea* w = AreaTable::global().currentArea();
  uint32_t record = w ? w->recNo() : 0;
  LinkQuery q;
  q.field = std::string(a.strAt(0));
  q.lookup = xb::str("");
  q.result_field = std::string(trim_blanks(a.strAt(1)));
  std::string text = lx_link(q).text;
  // The record is put back only if the same area is current again, which ResolverScope brings
  // about when it reselects the area.
  if (w && AreaTable::global().currentArea() == w) w->goTo(record);
  return xb::str(text);
}

}  // namespace

// Break and ErrorThrow give the default answer; the end-of-search message comes after resolve's
// scope has restored suppression.
LinkAnswer lx_link(const LinkQuery& query) {
  bool endOfSearch = false;
  LinkAnswer answer;
  try {
    answer = resolve(query, endOfSearch);
  } catch (const xb::Break&) {
    return {};
  } catch (const xb::ErrorThrow&) {
    return {};
  }
  if (endOfSearch) show_message("End of search!", "Result");
  return answer;
}

void register_link_resolver_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LXLINK", fnLxLink, xb::kSideEffect},
      {"MATCH", fnMatch, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::dbwin
