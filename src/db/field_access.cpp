/*
 * Reads and writes fields of the current work area, where a field argument given as a number or a
 * name is resolved to a position by field_position. A position of 0, or no current area, yields
 * NIL, "U", 0 or false. LXFIELDPUTCAST first converts the value to the field's type with
 * cast_to_field_type, which calls script functions for each conversion.
 */
#include "db/field_access.h"

#include <string>

#include "db/field_ref.h"
#include "db/replaced_field.h"
#include "db/script_call.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rtl/format.h"

namespace lexmere::db {

namespace {

using xb::Args;
using xb::Item;

xb::rdd::WorkArea* currentArea() { return xb::rdd::AreaTable::global().currentArea(); }

bool isTextType(char t) { return t == 'C' || t == 'M' || t == 'V' || t == 0x1A || t == 0x1C; }
bool isNumberType(char t) { return t == 'N' || t == 'F' || t == 'I'; }

Item fnLxFieldGet(Args& a) { return lx_field_get(a[0]); }

// Without an argument, reads the field that REPLACE is working on.
Item fnGetField(Args& a) { return lx_field_get(a.size() == 0 ? xb::num(replaced_field()) : a[0]); }

Item fnFieldNo(Args&) { return xb::num(replaced_field()); }

Item fnAny(Args&) { return lx_field_get(xb::num(replaced_field())); }

Item fnLxFieldPut(Args& a) {
  xb::rdd::WorkArea* w = currentArea();
  int pos = w ? field_position(*w, a[0]) : 0;
  // A position of 0 stops the test before w is used, so a missing area is never dereferenced.
  return xb::lgc(pos && w->putValue(pos, a[1]));
}

Item fnLxFieldPutCast(Args& a) { return xb::lgc(lx_field_put_cast(a[0], a[1])); }

Item fnLxFieldType(Args& a) {
  xb::rdd::WorkArea* w = currentArea();
  int pos = w ? field_position(*w, a[0]) : 0;
  return xb::str(pos ? std::string(1, field_at(*w, pos).type) : std::string("U"));
}

Item fnLxFieldPos(Args& a) {
  xb::rdd::WorkArea* w = currentArea();
  return xb::num(w ? field_position_of_name(*w, a.strAt(0)) : 0);
}

Item fnNumGet(Args& a) {
  Item v = lx_field_get(a[0]);
  // Text is turned into a number with VAL; values of any other type pass through unchanged.
  return v.isString() ? call_script("VAL", {v}) : v;
}

Item fnStringGet(Args& a) {
  Item v = lx_field_get(a[0]);
  return v.isNumeric() ? xb::str(xb::strNumber(v)) : v;
}

}  // namespace

Item lx_field_get(const Item& field) {
  xb::rdd::WorkArea* w = currentArea();
  int pos = w ? field_position(*w, field) : 0;
  return pos ? w->getValue(pos) : Item();
}

// The order of the tests decides each case. A number put into C fails the first two tests and gets
// TOSTRING. Text put into L reaches the L test, because L is not a text type. A logical put into N
// falls through to 0, and a date put into D is returned unchanged.
Item cast_to_field_type(const Item& value, char t) {
  char v = value.typeLetter();
  if (v == t || (v == 'C' && isTextType(t)) || (v == 'N' && isNumberType(t))) return value;
  if (v == 'C' && isNumberType(t)) return call_script("VAL", {value});
  if (isTextType(t)) return call_script("TOSTRING", {value});
  if (t == 'L') return xb::lgc(!call_script("EMPTY", {value}).asLogical());
  if (v == 'C' && t == 'D') return call_script("STOD", {value});
  if (isNumberType(t)) return xb::num(0);
  if (t == 'D') return Item::date(0);
  return Item();
}

bool lx_field_put_cast(const Item& field, const Item& value) {
  xb::rdd::WorkArea* w = currentArea();
  int pos = w ? field_position(*w, field) : 0;
  return pos && w->putValue(pos, cast_to_field_type(value, field_at(*w, pos).type));
}

void register_field_access_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LXFIELDGET", fnLxFieldGet},
      {"GETFIELD", fnGetField},
      {"FIELDNO", fnFieldNo},
      {"ANY", fnAny},
      {"LXFIELDPUT", fnLxFieldPut, xb::kSideEffect},
      {"LXFIELDPUTCAST", fnLxFieldPutCast, xb::kSideEffect},
      {"LXFIELDTYPE", fnLxFieldType},
      {"LXFIELDPOS", fnLxFieldPos},
      {"NUMGET", fnNumGet},
      {"STRINGGET", fnStringGet},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
