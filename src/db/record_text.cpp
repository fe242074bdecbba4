/*
 * Reads a whole record as text (LXRECORDGET, RECORD) or as an array (LXRECORDSTRUCT).
 * lx_record_get may open another table through TableVisit, then remembers the current record and
 * calls recordGet. recordGet resolves the record with recordOf, picks fields with select() and
 * joins TOSTRING pieces. The saved record is restored afterwards, also when an exception escapes.
 * LXRECORDSTRUCT instead leaves the requested record current and returns raw values, filtered by a
 * block over field positions.
 */
#include "db/record_text.h"

#include <optional>
#include <string>
#include <vector>

#include "db/field_range.h"
#include "db/field_ref.h"
#include "db/script_call.h"
#include "db/table_visit.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rtl/format.h"

namespace lexmere::db {

namespace {

using xb::Args;
using xb::Item;

std::string typeText(const xb::rdd::FieldDesc& f) { return std::string(1, f.type); }

std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// The record number an argument names: a number, or the numeric value of a
// text.
long recordOf(const Item& record) {
  if (record.isNumeric()) return static_cast<long>(record.asInt());
  // Text is converted by the script's VAL; any other item gives 0, which leaves the record where
  // it is.
  if (record.isString()) return static_cast<long>(call_script("VAL", {record}).asInt());
  return 0;
}

struct Selection {
  std::vector<int> fields;
  std::string separator = " ";
  bool singleByName = false;
};

Selection select(xb::rdd::WorkArea& w, const Item& selection) {
  Selection s;
  if (selection.isString()) {
    // A field name is tried first, then a field range. A text matching neither falls through to
    // all fields with the text as separator, so "|" joins every field with "|".
    if (int pos = field_position_of_name(w, selection.str())) {
      s.fields = {pos};
      s.singleByName = true;
      return s;
    }
    s.fields = field_range(w, selection.str());
    if (!s.fields.empty()) return s;
  } else if (selection.isBlock()) {
    for (int pos = 1; pos <= w.fieldCount(); ++pos) {
      const auto& f = field_at(w, pos);
      // The block receives the field name and its one-letter type.
      if (xb::evalBlock(selection, std::vector<Item>{xb::str(f.name), xb::str(typeText(f))}).asLogical())
        s.fields.push_back(pos);
    }
    return s;
  }
  for (int pos = 1; pos <= w.fieldCount(); ++pos) s.fields.push_back(pos);
  // NIL keeps the single-blank separator; a non-text value is used in its display form.
  if (!selection.isNil()) s.separator = selection.isString() ? selection.asString() : xb::displayString(selection);
  return s;
}

Item recordGet(xb::rdd::WorkArea& w, const Item& record, const Item& selection, const Item& transform) {
  // Names are shown only when the record is given as a number, not as text.
  bool names = record.isNumeric();
  if (long rec = recordOf(record); rec > 0) w.goTo(static_cast<uint32_t>(rec));
  Selection s = select(w, selection);
  if (s.singleByName && !names) {
    Item v = w.getValue(s.fields.front());
    return transform.isBlock() ? xb::evalBlock(transform, std::vector<Item>{v}) : v;
  }
  std::string text;
  for (int pos : s.fields) {
    const auto& f = field_at(w, pos);
    if (names) text += trimmed(f.name) + " ";
    Item piece = call_script("TOSTRING", {w.getValue(pos), xb::str(typeText(f))});
    if (transform.isBlock()) piece = xb::evalBlock(transform, std::vector<Item>{piece});
    // A transform result that is not text is passed through TOSTRING again.
    text += piece.isString() ? piece.asString() : call_script("TOSTRING", {piece}).asString();
    text += s.separator;
  }
  // Only trailing blanks are cut, so a non-blank separator remains after the last value.
  size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return xb::str(std::move(text));
}

Item fnLxRecordGet(Args& a) { return lx_record_get(a[0], a[1], a[2], a[3]); }

// LXRECORDSTRUCT(record, filter, raw): the values of a record of the
// current table (the record becomes current); {} outside 1..LASTREC().
Item fnLxRecordStruct(Args& a) {
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  if (!w) return Item::array();
  // A NIL record means the current one.
  long rec = a.isNil(0) ? static_cast<long>(w->recNo()) : recordOf(a[0]);
  if (rec < 1 || rec > static_cast<long>(w->recCount())) return Item::array();
  w->goTo(static_cast<uint32_t>(rec));
  std::vector<Item> values;
  for (int pos = 1; pos <= w->fieldCount(); ++pos) {
    // Here the filter block receives the field position, not its name.
    if (a[1].isBlock() && !xb::evalBlock(a[1], std::vector<Item>{xb::num(pos)}).asLogical()) continue;
    values.push_back(w->getValue(pos));
  }
  return Item::array(std::move(values));
}

}  // namespace

Item lx_record_get(const Item& record, const Item& selection, const Item& table, const Item& transform) {
  std::optional<TableVisit> visit;
  if (table.isString() && !trimmed(table.str()).empty()) {
    visit.emplace(table.str());
    // If the named table cannot be opened, the result is an empty text.
    if (!visit->opened()) return xb::str("");
  }
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  if (!w) return xb::str("");
  uint32_t saved = w->recNo();
  Item result;
  try {
    result = recordGet(*w, record, selection, transform);
  } catch (...) {
    w->goTo(saved);
    throw;
  }
  // goTo is skipped when the record did not change.
  if (w->recNo() != saved) w->goTo(saved);
  return result;
}

void register_record_text_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LXRECORDGET", fnLxRecordGet},
      {"RECORD", fnLxRecordGet},
      {"LXRECORDSTRUCT", fnLxRecordStruct},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
