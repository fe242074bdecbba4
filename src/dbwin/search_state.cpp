/*
 * Holds the process-wide search engine and the small script functions that set or read its state
 * from outside the search itself. These cover the full-text position, the suppress flag, a field
 * number that is read once and then reset, and a remembered previous table and record that later
 * calls compare against.
 */
#include "dbwin/search_state.h"

#include "dbwin/script_calls.h"
#include "runtime/core/registry.h"
#include "shell/paths.h"

namespace lexmere::dbwin {

SearchEngine& search_engine() {
  // A function-local static is created on the first call and shared by every caller after that.
  static SearchEngine engine;
  return engine;
}

namespace {

using xb::Args;
using xb::Item;

// DBSEND(heap position, DBF start record, searching, text, last heap record)
Item fnDbSend(Args& a) {
  SearchPosition& p = search_engine().position;
  // A non-positive position is stored as 0, so a negative number never reaches the unsigned
  // conversion.
  p.heap_position = a.numAt(0) > 0 ? static_cast<uint64_t>(a.numAt(0)) : 0;
  p.dbf_start = static_cast<long>(a.intAt(1));
  p.searching = a.logAt(2);
  p.text = std::string(a.strAt(3));
  p.last_heap_record = static_cast<long>(a.intAt(4));
  return {};
}

Item fnSuppress(Args& a) {
  bool was = search_engine().suppress;
  if (a.isLogical(0)) search_engine().suppress = a.logAt(0);
  return xb::lgc(was);
}

Item fnGetLastFno(Args&) {
  long n = search_engine().last_field_no;
  // Reading resets the value to 1, so a second call answers 1 unless the value has been set again
  // in between.
  search_engine().last_field_no = 1;
  return xb::num(n);
}

Item fnSavePrevious(Args&) {
  SearchEngine& e = search_engine();
  e.previous_table = text_of(call("LXDBFNAMEEXT"));
  // With no current table, the remembered record is 0.
  e.previous_record = e.previous_table.empty() ? 0 : static_cast<long>(call("RECNO").asInt());
  return {};
}

Item fnSetPrevRec(Args&) {
  SearchEngine& e = search_engine();
  std::string current = text_of(call("LXDBFNAMEEXT"));
  // The record is updated only while the current table is the same file as the one remembered; any
  // other table leaves it alone.
  if (!current.empty() && !e.previous_table.empty() && shell::path_same_table(current, e.previous_table))
    e.previous_record = static_cast<long>(call("RECNO").asInt());
  return {};
}

Item fnPrevValue(Args& a) {
  const SearchEngine& e = search_engine();
  if (e.previous_table.empty() || !a.isString(0)) return xb::num(0);
  // Answers the remembered record only when DBFEQUAL finds the given table equal to the remembered
  // one, and 0 otherwise.
  bool same = call("DBFEQUAL", {a[0], xb::str(e.previous_table)}).asLogical();
  return xb::num(same ? e.previous_record : 0);
}

}  // namespace

void register_search_state_functions() {
  static const xb::FuncDef defs[] = {
      {"DBSEND", fnDbSend},
      {"SUPPRESS", fnSuppress},
      {"GETLASTFNO", fnGetLastFno},
      {"LXDB_SAVE_PREVIOUS", fnSavePrevious},
      {"SETPREVREC", fnSetPrevRec, xb::kSideEffect},
      {"PREVVALUE", fnPrevValue},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::dbwin
