/*
 * Keeps, for work areas 1 to 17, an optional list of field numbers, and answers the V_ field
 * functions through the current area's list. visible_fields_build fills an area's list from the
 * registered LXFIELDSVISIBLE and GLOTTORANGE functions, and only while the switch set by
 * GLOTTO_ACTIVATE is on; visible_fields_clear drops the list. The state is one process-wide
 * static, and currentList does not look at the switch, so a list still counts after the switch is
 * turned off, until it is cleared or rebuilt. With no list, the functions answer from the current
 * area's own fields.
 */
#include "db/visible_fields.h"

#include <array>
#include <optional>
#include <vector>

#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "shell/registered_call.h"

namespace lexmere::db {

namespace {

constexpr int kLastArea = 17;

struct VisibleFields {
  bool on = false;
  // Index 0 is never set, since areas are numbered from 1.
  std::array<std::optional<std::vector<int>>, kLastArea + 1> lists;  // index = area number
};

VisibleFields& state() {
  static VisibleFields s;
  return s;
}

const std::vector<int>* currentList() {
  int n = xb::rdd::AreaTable::global().current();
  // An area outside 1 to 17, or one with no list, gives nullptr, and the callers then fall back to
  // the area's own fields.
  if (n < 1 || n > kLastArea || !state().lists[static_cast<size_t>(n)]) return nullptr;
  return &*state().lists[static_cast<size_t>(n)];
}

// The field number at position n of the current list; 0 when outside it.
int listedField(const std::vector<int>& list, int64_t n) {
  // Positions count from 1: with the list {5, 3}, position 2 gives field 3, and positions 0 or 3
  // give 0.
  return n >= 1 && n <= static_cast<int64_t>(list.size()) ? list[static_cast<size_t>(n - 1)] : 0;
}

xb::Item fieldTypeOf(int field) {
  // A registered LXFIELDTYPE, when it returns a value, decides the type. Otherwise the area's
  // field type letter is used, or "U" with no area or with a number out of range, such as the 0 of
  // an unlisted position.
  if (auto r = shell::call_registered("LXFIELDTYPE", {xb::num(field)})) return *r;
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  if (!w || field < 1 || field > static_cast<int>(w->fields().size())) return xb::str("U");
  return xb::str(std::string(1, w->fields()[static_cast<size_t>(field - 1)].type));
}

xb::Item fnGlottoActivate(xb::Args& a) {
  // A missing or non-logical argument leaves the switch as it is; the result is the switch after
  // any change.
  if (a.isLogical(0)) state().on = a.logAt(0);
  return xb::lgc(state().on);
}

xb::Item fnVFCount(xb::Args&) {
  if (const auto* l = currentList()) return xb::num(static_cast<int64_t>(l->size()));
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  return xb::num(w ? w->fieldCount() : 0);
}

xb::Item fnVFieldName(xb::Args& a) {
  int field = static_cast<int>(a.intAt(0));
  if (const auto* l = currentList()) field = listedField(*l, a.intAt(0));
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  return xb::str(w ? w->fieldName(field) : std::string());
}

xb::Item fnVFieldType(xb::Args& a) {
  int field = static_cast<int>(a.intAt(0));
  if (const auto* l = currentList()) field = listedField(*l, a.intAt(0));
  return fieldTypeOf(field);
}

}  // namespace

void visible_fields_build(int area) {
  // Clearing first means that a build which stops early (switch off, area out of range, no
  // metadata, no array) leaves the area with no list rather than an old one.
  visible_fields_clear(area);
  if (!state().on || area < 1 || area > kLastArea) return;
  auto text = shell::call_registered("LXFIELDSVISIBLE");
  if (!text) return;
  auto range = shell::call_registered("GLOTTORANGE", {*text});
  if (!range || !range->isArray()) return;
  std::vector<int> list;
  for (const xb::Item& v : range->elements())
    if (v.isNumeric()) list.push_back(static_cast<int>(v.asInt()));
  state().lists[static_cast<size_t>(area)] = std::move(list);
}

void visible_fields_clear(int area) {
  if (area >= 1 && area <= kLastArea) state().lists[static_cast<size_t>(area)].reset();
}

void register_visible_field_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"GLOTTO_ACTIVATE", fnGlottoActivate},
      {"V_FCOUNT", fnVFCount},
      {"V_FIELDNAME", fnVFieldName},
      {"V_FIELDTYPE", fnVFieldType},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
