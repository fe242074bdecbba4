/*
 * Keeps one remembered number for the whole process, starting as integer 0 with saving allowed.
 * last_num_save fills it from the current area, and the registered script functions read it as
 * text, set it from text or switch saving on and off.
 */
#include "db/last_number.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rtl/format.h"

namespace lexmere::db {

namespace {

struct LastNumber {
  xb::Item value = xb::Item::integer(0);
  bool allowSave = true;
};

LastNumber& state() {
  static LastNumber s;
  return s;
}

xb::Item fnLastNumSave(xb::Args&) {
  last_num_save();
  return {};
}

xb::Item fnLastNumGet(xb::Args&) {
  const xb::Item& v = state().value;
  return xb::str(xb::numberText(v, v.isInteger() ? 0 : v.decimals()));
}

xb::Item fnLastNumSet(xb::Args& a) {
  // The text's numeric value as VAL() reads it: as many decimals as the
  // text writes.
  std::string text(a.strAt(0));
  double d = std::strtod(text.c_str(), nullptr);
  int dec = 0;
  size_t dot = text.find('.');
  // Counts the digits right after the first dot: "3.25x" gives 2 decimals, while "7" or "7." gives
  // 0 and an integer, which truncates strtod's value.
  while (dot != std::string::npos && dot + 1 + dec < text.size() && std::isdigit(static_cast<unsigned char>(text[dot + 1 + dec])))
    ++dec;
  state().value = dec == 0 ? xb::Item::integer(static_cast<int64_t>(d)) : xb::Item::number(d, dec);
  return {};
}

xb::Item fnAllowLastNumSave(xb::Args& a) {
  // A missing or non-logical argument leaves the switch as it is.
  if (a.size() >= 1 && a.isLogical(0)) state().allowSave = a.logAt(0);
  return xb::lgc(state().allowSave);
}

}  // namespace

void last_num_save() {
  using namespace xb::rdd;
  WorkArea* w = AreaTable::global().currentArea();
  if (!w || !state().allowSave) return;
  for (size_t i = 0; i < w->fields().size(); ++i) {
    const FieldDesc& f = w->fields()[i];
    // Only a field named exactly NUMBER counts; at end of file the record number is taken instead.
    if (f.name == "NUMBER" && (f.type == 'N' || f.type == 'I') && !w->eof()) {
      state().value = w->getValue(static_cast<int>(i) + 1);
      return;
    }
  }
  state().value = xb::Item::integer(w->recNo());
}

void register_last_number_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LASTNUMSAVE", fnLastNumSave, xb::kSideEffect},
      {"LASTNUMGET", fnLastNumGet},
      {"LASTNUMSET", fnLastNumSet, xb::kSideEffect},
      {"ALLOW_LASTNUMSAVE", fnAllowLastNumSave, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
