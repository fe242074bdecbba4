#include "dbwin/record_moves.h"

#include <numeric>
#include <optional>
#include <vector>

#include "db/condition.h"
#include "db/locked_replace.h"
#include "db/record_rewrite.h"
#include "db/record_swap.h"
#include "dbwin/field_blank.h"
#include "dbwin/relink.h"
#include "dbwin/script_calls.h"
#include "runtime/core/error.h"
#include "runtime/core/macro.h"
#include "runtime/core/operators.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/rdd_codes.h"

namespace lexmere::dbwin {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

WorkArea* currentArea() { return xb::rdd::AreaTable::global().currentArea(); }

Item fnRecordInsertUi(xb::Args& a) {
  if (!a.isNumeric(0) || !(a.isNil(1) || a.isNumeric(1))) return xb::lgc(false);
  return xb::lgc(record_insert_ui(a.intAt(0), a.isNil(1) ? 1 : a.intAt(1)));
}

Item fnRecordZapUi(xb::Args& a) {
  if (!a.isNumeric(0) || !a.isNumeric(1)) return xb::lgc(false);
  int64_t first = a.intAt(0), last = a.intAt(1);
  if (first < 1 || last < first) return xb::lgc(false);
  return xb::lgc(record_insert_ui(first, -(last - first + 1)));
}

// A first field that is not a number (NIL means the first) is refused.
Item fnRecordEmpty(xb::Args& a) {
  if (!a.isNil(0) && !a.isNumeric(0)) return xb::lgc(false);
  const int64_t first = a.intAt(0, 1);
  return xb::lgc(first >= 1 && first <= INT32_MAX && record_empty(static_cast<int>(first)));
}

Item fnSortRec(xb::Args& a) {
  return xb::lgc(sort_records_in_place(a.intAt(0), a.intAt(1), std::string(a.strAt(2))));
}

// The keys of records first..last, in record order; nothing when the key
// does not compile or fails on a record (the error handler has said why).
std::optional<std::vector<Item>> sortKeys(WorkArea& w, int64_t first, int64_t last, const std::string& key) {
  try {
    Item block = Item::block(xb::macro::compile(db::process_condition(key, false)));
    std::vector<Item> keys;
    for (int64_t r = first; r <= last; ++r) {
      w.goTo(static_cast<uint32_t>(r));
      keys.push_back(xb::evalBlock(block));
    }
    return keys;
  } catch (const xb::Break&) {
  } catch (const xb::ErrorThrow&) {
  }
  return std::nullopt;
}

}  // namespace

bool record_insert_ui(int64_t position, int64_t count) {
  WorkArea* w = currentArea();
  if (!w || count == 0) return false;
  int64_t before = w->recCount();
  // Records go in before an existing one or after the last; those removed
  // must all exist. Anything else is refused before a record or a link
  // changes.
  if (position < 1 || (count > 0 && position > before + 1) || (count < 0 && position - count - 1 > before))
    return false;
  if (!db::lx_record_insert(position, count)) return false;
  if (count > 0) {
    relink_ranges({{position, before, count}});
  } else {
    int64_t n = -count;
    relink_ranges({{position, position + n - 1, 0}, {position + n, before, -n}});
  }
  return true;
}

bool record_empty(int firstField) {
  WorkArea* w = currentArea();
  if (!w || w->eof()) return false;
  // A first field that the table does not have, or a table that cannot be
  // written, empties nothing: the links to the record stay.
  if (firstField < 1 || firstField > w->fieldCount() || w->info(xb::rdd::DBI_ISREADONLY, Item()).asLogical())
    return false;
  int64_t record = w->recNo();
  bool emptied = true;
  for (int pos = firstField; pos <= w->fieldCount(); ++pos) {
    Item blank = blank_value(w->fields()[pos - 1].type);
    if (!blank.isNil()) emptied = db::lx_replace(xb::num(pos), blank, Item()) && emptied;
  }
  if (!emptied) return false;
  relink_ranges({{record, record, 0}});
  return true;
}

bool sort_records_in_place(int64_t first, int64_t last, const std::string& key) {
  WorkArea* w = currentArea();
  if (!w) return false;
  first = std::max<int64_t>(first, 1);
  last = std::min<int64_t>(last, w->recCount());
  if (last <= first) return false;
  uint32_t current = w->recNo();
  std::optional<std::vector<Item>> keys = sortKeys(*w, first, last, key);
  if (!keys) {
    w->goTo(current);
    return false;
  }
  call("OUT", {xb::str("Sorting...")});
  // origin[i]: the record that started at position first + i.
  std::vector<int64_t> origin(static_cast<size_t>(last - first + 1));
  std::iota(origin.begin(), origin.end(), first);
  std::vector<Item>& k = *keys;
  for (size_t i = 0; i + 1 < k.size(); ++i) {
    size_t smallest = i;
    for (size_t j = i + 1; j < k.size(); ++j)
      if (xb::compare(k[j], k[smallest], true) < 0) smallest = j;
    if (smallest == i) continue;
    if (!db::lx_record_swap(first + static_cast<int64_t>(i), first + static_cast<int64_t>(smallest))) break;
    std::swap(k[i], k[smallest]);
    std::swap(origin[i], origin[smallest]);
  }
  call("CLOSEOUT");
  std::vector<RenumberRange> moved;
  for (size_t i = 0; i < origin.size(); ++i) {
    int64_t now = first + static_cast<int64_t>(i);
    if (origin[i] != now) moved.push_back({origin[i], origin[i], now - origin[i]});
  }
  if (!moved.empty()) relink_ranges(moved);
  if (WorkArea* again = currentArea()) again->goTo(current);
  return true;
}

void register_record_move_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LXRECORDINSERT_UI", fnRecordInsertUi, xb::kSideEffect},
      {"LXRECORDZAP_UI", fnRecordZapUi, xb::kSideEffect},
      {"LXRECORDEMPTY", fnRecordEmpty, xb::kSideEffect},
      {"SORTREC", fnSortRec, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::dbwin
