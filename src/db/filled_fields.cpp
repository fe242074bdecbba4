/*
 * Tests which fields of the current record hold values, for script functions that take field lists
 * in the FIELD_RANGE_STRING form. Each function resolves its list through field_range and judges
 * each field with emptyValue; with no open work area the logical tests answer true and
 * FILLEDFIELDS answers 0.
 */
#include "db/filled_fields.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "db/field_range.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"

namespace lexmere::db {

namespace {

using xb::Args;
using xb::Item;

// Fields that EXCLUSIVE never tests: the headword, its meaning and the
// comment fields that any entry may carry.
constexpr std::array<std::string_view, 12> kNeverTested = {
    "PROTO", "WORD", "MEAN", "MEANING", "COMM", "COMMENT", "COMMENTS", "NOTE", "NOTES", "EXT", "EXTERN", "EXTERNAL",
};

// Nil, false, zero, a whitespace-only text and a date of 0 count as empty; every other type counts
// as filled.
bool emptyValue(const Item& v) {
  switch (v.type()) {
    case xb::Type::Nil: return true;
    case xb::Type::Logical: return !v.asLogical();
    case xb::Type::Numeric: return v.asDouble() == 0.0;
    case xb::Type::String: return v.asString().find_first_not_of(" \t\r\n") == std::string::npos;
    case xb::Type::Date: return v.asDate() == 0;
    default: return false;
  }
}

bool filled(xb::rdd::WorkArea& w, int pos) { return !emptyValue(w.getValue(pos)); }

bool contains(const std::vector<int>& list, int pos) { return std::find(list.begin(), list.end(), pos) != list.end(); }

Item fnFilled(Args& a) {
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  if (!w) return xb::lgc(true);
  // An empty list gives true, since no field fails.
  for (int pos : field_range(*w, a.strAt(0)))
    if (!filled(*w, pos)) return xb::lgc(false);
  return xb::lgc(true);
}

Item fnFilledOnly(Args& a) {
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  if (!w) return xb::lgc(true);
  std::vector<int> range = field_range(*w, a.strAt(0));
  for (int pos : range)
    if (!filled(*w, pos)) return xb::lgc(false);
  // The second list names the fields that must stay empty, all fields when it is empty; fields of
  // the first list are skipped there.
  for (int pos : field_range(*w, a.strAt(1), true))
    if (!contains(range, pos) && filled(*w, pos)) return xb::lgc(false);
  return xb::lgc(true);
}

Item fnFilledFields(Args& a) {
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  if (!w) return xb::num(0);
  int64_t n = 0;
  // A field listed twice is counted twice, because field_range keeps duplicates.
  for (int pos : field_range(*w, a.strAt(0))) n += filled(*w, pos);
  return xb::num(n);
}

Item fnExclusive(Args& a) {
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  if (!w) return xb::lgc(true);
  std::vector<int> listed = field_range(*w, a.strAt(0));
  const auto& fields = w->fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const auto& f = fields[i];
    // Only fields of types C and V are tested, less the names in kNeverTested; each must be filled
    // exactly when listed, and listed fields of other types are ignored.
    if (f.type != 'C' && f.type != 'V') continue;
    if (std::find(kNeverTested.begin(), kNeverTested.end(), f.name) != kNeverTested.end()) continue;
    int pos = static_cast<int>(i) + 1;
    if (filled(*w, pos) != contains(listed, pos)) return xb::lgc(false);
  }
  return xb::lgc(true);
}

}  // namespace

void register_filled_field_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"FILLED", fnFilled},
      {"FILLEDONLY", fnFilledOnly},
      {"FILLEDFIELDS", fnFilledFields},
      {"EXCLUSIVE", fnExclusive},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
