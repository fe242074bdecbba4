/*
 * Compares records of the current table with another table opened in a fixed work area, and builds
 * SIMILAR conditions from the record the search engine remembers. openInArea reuses the second
 * table or opens it in kPreviousArea or kCompareArea. differingField walks both records field by
 * field. lx_previous reads PROTO and MEANING either from the current area, when it holds the
 * previous table, or from an area it opens and closes again. record_equal stores the first
 * differing field in the search engine for later reads.
 */
#include "dbwin/record_compare.h"

#include <algorithm>

#include "db/table_use.h"
#include "dbwin/script_calls.h"
#include "dbwin/search_state.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "shell/paths.h"

namespace lexmere::dbwin {

namespace {

using xb::rdd::AreaTable;
using xb::rdd::WorkArea;

// The table in a work area, opened there (read-only, shared) unless it is
// already; nullptr when it does not open. The current area stays selected.
WorkArea* openInArea(int area, const std::string& table) {
  AreaTable& t = AreaTable::global();
  WorkArea* w = t.at(area);
  // An area that already holds the same table is reused without reopening.
  if (w && shell::path_same_table(w->tablePath(), table)) return w;
  // The open happens while the target area is selected.
  xb::rdd::AreaSelect select(area);
  std::string found = shell::path_find_existing(table);
  // The name is tried as given first, then with ".dbf".
  if (found.empty()) found = shell::path_find_existing(table + ".dbf");
  if (found.empty() || !db::open_in_current_area(found, true, true)) return nullptr;
  // The area is read again from the table because the open has changed what it holds.
  return t.at(area);
}

bool sameValue(const xb::Item& a, const xb::Item& b) {
  // Different types never match: numeric 1 and string "1" differ.
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case xb::Type::String: return a.asString() == b.asString();
    case xb::Type::Numeric: return a.asDouble() == b.asDouble();
    case xb::Type::Date: return a.asDate() == b.asDate();
    case xb::Type::Logical: return a.asLogical() == b.asLogical();
    case xb::Type::Nil: return true;
    // A type that is not listed compares unequal, even to itself.
    default: return false;
  }
}

// The first field from first on where the current record of `mine` and the
// same record of `other` differ; 0 when none.
int differingField(WorkArea& mine, WorkArea& other, long record, int first) {
  // A record the other table lacks differs at the first field examined; with first 0 that is 1.
  if (record < 1 || record > static_cast<long>(other.recCount())) return std::max(first, 1);
  other.goTo(static_cast<uint32_t>(record));
  // When one table has more fields, a field only one side has counts as a difference.
  int fields = std::max(mine.fieldCount(), other.fieldCount());
  for (int f = std::max(first, 1); f <= fields; ++f) {
    if (f > mine.fieldCount() || f > other.fieldCount()) return f;
    if (!sameValue(mine.getValue(f), other.getValue(f))) return f;
  }
  return 0;
}

// The trimmed text of a field of the current record, without quotes.
std::string literalValue(WorkArea& w, int field) {
  std::string s(trim_blanks(text_of(w.getValue(field))));
  // Quotes are removed so a value cannot end the literal: O'Neil becomes "ONeil".
  std::erase(s, '\'');
  std::erase(s, '"');
  return "\"" + s + "\"";
}

int fieldNamed(WorkArea& w, const char* name) {
  for (int f = 1; f <= w.fieldCount(); ++f)
    if (w.fields()[static_cast<size_t>(f - 1)].name == name) return f;
  return 0;
}

std::string similarCondition(WorkArea& w, int kind) {
  int proto = fieldNamed(w, "PROTO");
  int meaning = fieldNamed(w, "MEANING");
  // Kind 0 needs PROTO, kind 1 needs MEANING, any other kind needs both; a missing field gives "".
  if ((kind != 1 && !proto) || (kind != 0 && !meaning)) return {};
  switch (kind) {
    case 0: return "SIMILAR(PROTO, " + literalValue(w, proto) + ")";
    case 1: return "SIMILAR(\"\", \"\", MEANING, " + literalValue(w, meaning) + ")";
    default: return "SIMILAR(PROTO, " + literalValue(w, proto) + ", MEANING, " + literalValue(w, meaning) + ")";
  }
}

xb::Item fnLxPrevious(xb::Args& a) { return xb::str(lx_previous(static_cast<int>(a.intAt(0)))); }
xb::Item fnRecordEqual(xb::Args& a) { return xb::lgc(record_equal(static_cast<long>(a.intAt(0)), std::string(a.strAt(1)))); }

}  // namespace

std::string lx_previous(int kind) {
  const SearchEngine& e = search_engine();
  if (e.previous_table.empty()) return {};
  if (kind == 3) {
    // A path with a double quote would end the literal early, so no condition is built.
    if (e.previous_table.find('"') != std::string::npos) return {};
    return "!RECORDEQUAL(recno(), \"" + e.previous_table + "\")";
  }
  AreaTable& t = AreaTable::global();
  WorkArea* cur = t.currentArea();
  if (cur && shell::path_same_table(cur->tablePath(), e.previous_table)) {
    uint32_t here = cur->recNo();
    // Moves to the remembered record to read it, then back to where it was.
    cur->goTo(static_cast<uint32_t>(e.previous_record));
    std::string condition = similarCondition(*cur, kind);
    cur->goTo(here);
    return condition;
  }
  WorkArea* prev = openInArea(kPreviousArea, e.previous_table);
  if (!prev) return {};
  prev->goTo(static_cast<uint32_t>(e.previous_record));
  std::string condition = similarCondition(*prev, kind);
  // The area opened for the previous table is closed again after reading.
  t.close(kPreviousArea);
  return condition;
}

int first_differing_field(const std::string& table, int first) {
  WorkArea* mine = AreaTable::global().currentArea();
  // Without a current area the result is 0 and nothing is opened.
  WorkArea* other = mine ? openInArea(kCompareArea, table) : nullptr;
  if (!other) return 0;
  return differingField(*mine, *other, static_cast<long>(mine->recNo()), first);
}

bool record_equal(long record, const std::string& table) {
  WorkArea* mine = AreaTable::global().currentArea();
  WorkArea* other = mine ? openInArea(kCompareArea, table) : nullptr;
  if (!other) return false;
  uint32_t here = mine->recNo();
  // The pointer moves only when the record differs from the current one, and is restored after.
  if (record != static_cast<long>(here)) mine->goTo(static_cast<uint32_t>(record));
  int field = differingField(*mine, *other, record, 1);
  if (record != static_cast<long>(here)) mine->goTo(here);
  // last_field_no changes only when a difference is found; on equality it keeps its earlier value.
  if (field) search_engine().last_field_no = field;
  return field == 0;
}

void register_record_compare_functions() {
  static const xb::FuncDef defs[] = {
      {"LXPREVIOUS", fnLxPrevious},
      {"RECORDEQUAL", fnRecordEqual},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::dbwin
