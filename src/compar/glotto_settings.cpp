/*
 * Holds the run's single glottochronology settings record and the script functions that read and
 * change it. glotto() returns a function-local static, so every caller shares one record, and
 * resetGlotto overwrites it with the defaults. The current rate and the list weight are filled in
 * lazily when first needed. Each setter function captures the previous value before storing and
 * returns it. registerSettingsFunctions adds them all to the global registry, most of them marked
 * as having side effects.
 */
#include "compar/glotto_settings.h"

#include <algorithm>

#include "compar/stability_list.h"
#include "compar/table_access.h"
#include "runtime/core/registry.h"
#include "shell/cfg_slots.h"
#include "shell/registered_call.h"

namespace lexmere::compar {

GlottoSettings& glotto() {
  static GlottoSettings s;
  return s;
}

void resetGlotto() { glotto() = GlottoSettings(); }

const char* methodName(Method m) {
  switch (m) {
    case Method::Standard: return "Standard";
    case Method::Swadesh: return "Swadesh";
    case Method::Experimental: return "Experimental";
    case Method::Root: return "Root";
  }
  // Reached only for a value outside the four enumerators.
  return "";
}

std::optional<Method> methodFromName(std::string_view name) {
  // The comparison is ASCII case-insensitive, so "swadesh" gives Method::Swadesh.
  std::string n = xb::upperAscii(name);
  for (Method m : {Method::Standard, Method::Swadesh, Method::Experimental, Method::Root})
    if (xb::upperAscii(methodName(m)) == n) return m;
  return std::nullopt;
}

namespace {
// The dialect's EMPTY() for the values these functions take.
bool isEmptyValue(const xb::Item& v) {
  // Nil, zero, a blank string and .F. count as empty; arrays and other types never do.
  if (v.isNil()) return true;
  if (v.isNumeric()) return v.asDouble() == 0;
  if (v.isString()) return v.str().find_first_not_of(" \t\r\n") == std::string_view::npos;
  if (v.isLogical()) return !v.asLogical();
  return false;
}
}  // namespace

double currentRate() {
  GlottoSettings& s = glotto();
  // A rate of 0 means "not read yet". The RATE key may be a number or numeric text, and a zero or
  // unparsable value falls back to 0.05. If 0 is stored later, the key is read again on the next
  // call.
  if (s.currentRate == 0) {
    std::optional<xb::Item> rate = shell::cfg_get_item(shell::CFG_RATE);
    double r = 0;
    if (rate && rate->isNumeric()) r = rate->asDouble();
    else if (rate && rate->isString()) r = std::atof(rate->asString().c_str());
    s.currentRate = r == 0 ? 0.05 : r;
  }
  return s.currentRate;
}

bool autoOn() { return glotto().autoMatching.isLogical() && glotto().autoMatching.asLogical(); }

long listWeight() {
  GlottoSettings& s = glotto();
  // Computed once by sumSwad and cached; setListLength refreshes it.
  if (!s.listWeight) s.listWeight = sumSwad();
  return *s.listWeight;
}

bool setListLength(long length) {
  // Any other length is rejected and the record is left as it was.
  if (length != kShortList && length != kLongList) return false;
  glotto().listLength = static_cast<int>(length);
  glotto().listWeight = sumSwad();
  return true;
}

namespace {

// GLOTTOCHRONOLOGY_METHOD(method, rate %, list length, rank limit, number
// limit) → the previous method.
xb::Item fnGlottochronologyMethod(xb::Args& a) {
  GlottoSettings& s = glotto();
  // The name is taken before any change, so the result is the old method.
  std::string previous = methodName(s.method);
  if (a.isString(0)) {
    if (std::optional<Method> m = methodFromName(a.strAt(0))) s.method = *m;
  }
  if (a.isNumeric(1)) {
    // The rate arrives in percent: 14 becomes 0.14. Standard and Root share standardRate. Under
    // Experimental the rate is ignored.
    double rate = a.numAt(1) / 100;
    if (s.method == Method::Standard || s.method == Method::Root) {
      s.currentRate = s.standardRate = rate;
    } else if (s.method == Method::Swadesh) {
      s.currentRate = s.swadeshRate = rate;
    }
  }
  // An invalid length is ignored without notice, and the limits below are then clamped to whatever
  // length is in force.
  if (a.isNumeric(2)) setListLength(static_cast<long>(a.intAt(2)));
  // Both limits are capped at the list length, e.g. a rank of 120 with a list of 100 becomes 100;
  // there is no lower bound.
  if (a.isNumeric(3)) s.rankLimit = static_cast<int>(std::min<int64_t>(a.intAt(3), s.listLength));
  if (a.isNumeric(4)) s.numberLimit = std::min(a.numAt(4), static_cast<double>(s.listLength));
  shell::call_registered("GLOTTO_ACTIVATE", {xb::Item::logical(true)});
  return xb::Item::string(previous);
}

// QUOTIENT([rate]) → the current rate.
xb::Item fnQuotient(xb::Args& a) {
  // Calling currentRate() first loads the RATE key, so the answer is never the placeholder 0. An
  // argument of 0 counts as empty, so QUOTIENT cannot set 0.
  currentRate();
  if (!isEmptyValue(a[0]) && a.isNumeric(0)) glotto().currentRate = a.numAt(0);
  return xb::Item::number(glotto().currentRate, 4);
}

// SWADQUOT([rate]) → the Swadesh rate.
xb::Item fnSwadQuot(xb::Args& a) {
  // Unlike GLOTTOCHRONOLOGY_METHOD, this leaves the current rate alone.
  if (!isEmptyValue(a[0]) && a.isNumeric(0)) glotto().swadeshRate = a.numAt(0);
  return xb::Item::number(glotto().swadeshRate, 4);
}

// AUTO(flag) → the previous flag; the argument is stored whatever it is.
xb::Item fnAuto(xb::Args& a) {
  xb::Item previous = glotto().autoMatching;
  // Any type is kept; autoOn treats only a logical .T. as on.
  glotto().autoMatching = a[0];
  return previous;
}

xb::Item fnIsAutoOff(xb::Args&) { return xb::Item::logical(!autoOn()); }

xb::Item numberItem(double v) {
  // Whole values come back as integers (110 gives 110), others with two decimals (0.75).
  return v == static_cast<double>(static_cast<int64_t>(v)) ? xb::Item::integer(static_cast<int64_t>(v))
                                                           : xb::Item::number(v, 2);
}

// LIMIT(number) → the previous number limit.
xb::Item fnLimit(xb::Args& a) {
  xb::Item previous = numberItem(glotto().numberLimit);
  // Unlike GLOTTOCHRONOLOGY_METHOD, no clamping to the list length takes place here.
  if (a.isNumeric(0)) glotto().numberLimit = a.numAt(0);
  return previous;
}

// SETRANGE([rank]) → the previous rank limit.
xb::Item fnSetRange(xb::Args& a) {
  xb::Item previous = xb::Item::integer(glotto().rankLimit);
  // Not clamped; 0 cannot be set because it counts as empty.
  if (!isEmptyValue(a[0]) && a.isNumeric(0)) glotto().rankLimit = static_cast<int>(a.intAt(0));
  return previous;
}

// SETLIST(length) → the previous list length; only 100 and 110 are taken.
xb::Item fnSetList(xb::Args& a) {
  xb::Item previous = xb::Item::integer(glotto().listLength);
  if (a.isNumeric(0)) setListLength(static_cast<long>(a.intAt(0)));
  return previous;
}

// EPSILON([distance]) → the previous minimal distance (0 may be set).
xb::Item fnEpsilon(xb::Args& a) {
  xb::Item previous = numberItem(glotto().minimalDistance);
  if (a.isNumeric(0)) glotto().minimalDistance = a.numAt(0);
  return previous;
}

// BORDER([border]) → the previous border.
xb::Item fnBorder(xb::Args& a) {
  xb::Item previous = numberItem(glotto().border);
  // Unlike EPSILON, an argument of 0 is treated as empty and ignored.
  if (!isEmptyValue(a[0]) && a.isNumeric(0)) glotto().border = a.numAt(0);
  return previous;
}

// CURFAMADD(@families, file, area): the file's name without extension (its
// folder kept, so that the wordlist can be opened again) at index = area
// number, the array grown as needed.
xb::Item fnCurFamAdd(xb::Args& a) {
  // Area numbers are 1-based; 0 or a negative area does nothing and answers nil.
  int64_t area = a.intAt(2);
  if (area < 1) return xb::Item();
  xb::Item families = a[0];
  if (!families.isArray()) {
    families = xb::Item::array();
    // A new array is written back through the reference so that the caller's variable receives it.
    a.setRef(0, families);
  }
  xb::ArrayObj* arr = families.asArray();
  // The array grows only when the area lies past its end. An area above kMaxLength, or a failed
  // resize, raises bound error 1131.
  if (static_cast<uint64_t>(area) > arr->items.size() &&
      (static_cast<uint64_t>(area) > xb::ArrayObj::kMaxLength || !arr->resize(static_cast<size_t>(area))))
    return xb::errorSubst(xb::EG_BOUND, 1131, "CURFAMADD", a.all());
  // Area 3 stores at element index 2.
  arr->items[static_cast<size_t>(area - 1)] = xb::Item::string(stripExtension(a.strAt(1)));
  return xb::Item();
}

}  // namespace

void registerSettingsFunctions() {
  static const xb::FuncDef defs[] = {
      {"GLOTTOCHRONOLOGY_METHOD", fnGlottochronologyMethod, xb::kSideEffect},
      {"QUOTIENT", fnQuotient, xb::kSideEffect},
      {"SWADQUOT", fnSwadQuot},
      {"AUTO", fnAuto, xb::kSideEffect},
      {"IS_AUTO_OFF", fnIsAutoOff},
      {"LIMIT", fnLimit, xb::kSideEffect},
      {"SETRANGE", fnSetRange, xb::kSideEffect},
      {"SETLIST", fnSetList, xb::kSideEffect},
      {"EPSILON", fnEpsilon, xb::kSideEffect},
      {"BORDER", fnBorder, xb::kSideEffect},
      {"CURFAMADD", fnCurFamAdd},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::compar
