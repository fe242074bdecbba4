/*
 * Provides the condition language's record searches by bisection over the physical record order of
 * the current table, and a seek through its active index. quick_search and normalised_search both
 * drive bisect(), which moves the area with goTo at every probe, so the area is left on a probed
 * record. normalised_search then checks the found record and scans up to kScanReach records on
 * either side for an exact match of the PREPROSS form. SEEK_IT uses the active order when there is
 * one, soft-seeking a key built by seekKeyFor, and falls back to quick_search otherwise. fieldOf
 * resolves field arguments to 1-based positions, with 0 meaning not found.
 */
#include "db/record_search.h"

#include <algorithm>

#include "db/condition.h"
#include "db/operation_errors.h"
#include "runtime/core/macro.h"
#include "runtime/core/operators.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/rdd_codes.h"
#include "shell/item_text.h"
#include "shell/registered_call.h"

namespace lexmere::db {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

// Numbers of the records the normalised search looks at around its
// bisection point.
constexpr uint32_t kScanReach = 100;

// Text items pass through unchanged; any other item is converted by shell::item_text.
std::string textOf(const Item& v) { return v.isString() ? v.asString() : shell::item_text(v); }

// Only blanks are stripped, not tabs; an all-blank text gives an empty string.
std::string trimBoth(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

std::string trimRight(std::string s) {
  size_t e = s.find_last_not_of(' ');
  // When every character is a blank, e is npos and the erase starts at 0, so the result is empty.
  s.erase(e == std::string::npos ? 0 : e + 1);
  return s;
}

std::string removeChars(std::string_view s, std::string_view chars) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (chars.find(c) == std::string_view::npos) out += c;
  return out;
}

// A text function of the text layer; the text unchanged when it is not
// registered.
std::string textFunction(const char* name, const std::string& s) {
  // A failed call or a non-text result leaves the input as it was.
  if (auto r = shell::call_registered(name, {xb::str(s)}); r && r->isString()) return r->asString();
  return s;
}

std::string curcase(const std::string& s) { return textFunction("CURCASE", s); }

bool isNumericField(const WorkArea& area, int pos) {
  // pos is 1-based, so the descriptor sits at pos - 1; callers pass a position fieldOf has
  // checked.
  char t = area.fields()[static_cast<size_t>(pos - 1)].type;
  return t == 'N' || t == 'I';
}

Item asNumber(const Item& v) {
  if (v.isNumeric()) return v;
  std::string s = trimBoth(textOf(v));
  // strtod reads the leading number and ignores the rest, so "12abc" gives 12 and unparsable text
  // gives 0.
  return xb::Item::number(std::strtod(s.c_str(), nullptr), 0);
}

bool below(const Item& a, const Item& b) { return xb::compare(a, b, true) < 0; }

// Bisection over records 1..RECCOUNT(): the first record for which
// isBelow() is false, RECCOUNT() + 1 when it holds for all. The upper bound
// starts past the last record, so the last record is looked at too.
template <class IsBelow>
uint32_t bisect(WorkArea& area, IsBelow isBelow) {
  // Example: 5 records, isBelow true only for records 1 and 2. Probes 3 (hi=3), 1 (lo=1), 2
  // (lo=2); then mid equals lo, so the loop stops and 3 is returned. An empty table gives hi=1, no
  // probe, and the result 1.
  uint32_t lo = 0, hi = area.recCount() + 1;
  // The loop runs while hi - lo > 1; computing mid as (hi - lo) / 2 + lo keeps the sum from
  // overflowing.
  for (uint32_t mid; (mid = (hi - lo) / 2 + lo) > lo;) {
    area.goTo(mid);
    if (isBelow())
      lo = mid;
    else
      hi = mid;
  }
  return lo + 1;
}

// Field values are normalised with the same keep flag as the searched value, so both sides of a
// comparison take the same form.
std::string normalisedField(WorkArea& area, int pos, bool keep) { return prepross(textOf(area.getValue(pos)), keep); }

// ---------------------------------------------------------------- SEEK_IT --

// The value put through the active order's key expression, as SEEK_IT
// seeks it. The key comes from the index file, so it runs with
// side-effect-free functions only.
Item seekKeyFor(WorkArea& area, const Item& value) {
  std::string keyType = area.orderInfo(xb::rdd::DBOI_KEYTYPE, {}, Item()).asString();
  // For a numeric key the value is only converted; the key expression is not used.
  if (keyType == "N") return asNumber(value);
  // Blanks are trimmed and double quotes removed before the text is put into the expression as a
  // literal.
  std::string text = removeChars(trimBoth(textOf(value)), "\"");
  std::string key = area.orderInfo(xb::rdd::DBOI_EXPRESSION, {}, Item()).asString();
  std::string upper = xb::upperAscii(key);
  // upper and key are rewritten identically, so offsets found in upper stay valid in key; the loop
  // ends because GETFIELD does not contain LXFIELDGET.
  for (size_t p; (p = upper.find("LXFIELDGET")) != std::string::npos;) {
    upper.replace(p, 10, "GETFIELD");
    key.replace(p, 10, "GETFIELD");
  }
  ErrorTrap trap;
  try {
    // From the first GETFIELD to the ')' after the last one, the key is replaced by the literal.
    // Example: "UPPER(GETFIELD(2))" becomes "UPPER(" + literal + ")".
    if (size_t first = upper.find("GETFIELD"); first != std::string::npos) {
      size_t close = upper.find(')', upper.rfind("GETFIELD"));
      std::string expr = key.substr(0, first) + quoted_literal(text) +
                         (close == std::string::npos ? std::string() : key.substr(close + 1));
      return xb::str(trimRight(textOf(xb::macro::eval(expr, xb::macro::kNoSideEffects))));
    }
    // Without GETFIELD, the argument after the last '(' is replaced. Example: "UPPER(WORD)" gives
    // inner "WORD" and evaluates "UPPER(" + literal + ")". A key with no '(' uses the plain text.
    size_t open = key.rfind('(');
    if (open == std::string::npos) return xb::str(text);
    size_t end = key.find_first_of("),", open + 1);
    if (end == std::string::npos) end = key.size();
    std::string inner = key.substr(open + 1, end - open - 1);
    std::string innerType = xb::macro::type(inner);
    if (innerType == "U" || innerType == "UE" || innerType == "UI") return xb::str(text);
    // A numeric value goes in as its bare text; any other value goes in quoted.
    std::string replacement = value.isNumeric() ? text : quoted_literal(text);
    return xb::macro::eval(key.substr(0, open + 1) + replacement + key.substr(end), xb::macro::kNoSideEffects);
  } catch (const xb::Break&) {
  } catch (const xb::ErrorThrow&) {
  }
  // Reached after a Break or ErrorThrow from evaluation: the plain text becomes the key.
  return xb::str(text);
}

// The record SEEK_IT leaves current: the one the soft seek stands on, or
// the former record at end of file.
uint32_t seekByOrder(WorkArea& area, const Item& value) {
  uint32_t former = area.recNo();
  Item key = seekKeyFor(area, value);
  // Soft seek is forced on for this seek; Restore's destructor puts the setting back even if the
  // seek throws.
  bool soft = std::exchange(xb::sets().softSeek, true);
  struct Restore {
    bool soft;
    ~Restore() { xb::sets().softSeek = soft; }
  } restore{soft};
  area.seek(true, key, false);
  // Past the end of the order, the area goes back to the record it was on before the call.
  if (area.eof()) {
    area.goTo(former);
    return former;
  }
  return area.recNo();
}

// A number outside 1..field count gives 0; a name is trimmed, upper-cased and matched exactly
// against the stored names.
int fieldOf(WorkArea& area, const Item& field) {
  int count = static_cast<int>(area.fields().size());
  if (field.isNumeric()) {
    int n = static_cast<int>(field.asInt());
    return n >= 1 && n <= count ? n : 0;
  }
  std::string name = xb::upperAscii(trimBoth(field.str()));
  for (int i = 0; i < count; ++i)
    if (area.fields()[static_cast<size_t>(i)].name == name) return i + 1;
  return 0;
}

WorkArea* currentArea() { return xb::rdd::AreaTable::global().currentArea(); }

Item fnQSearch(xb::Args& a) {
  WorkArea* w = currentArea();
  // No area or an unknown field gives 1 rather than an error.
  if (!w) return xb::num(1);
  int pos = fieldOf(*w, a[1]);
  if (pos == 0) return xb::num(1);
  return xb::num(quick_search(*w, a[0], pos));
}

Item fnQQSearch(xb::Args& a) {
  WorkArea* w = currentArea();
  int pos = w ? fieldOf(*w, a[1]) : 0;
  if (pos == 0) return xb::num(1);
  return xb::num(normalised_search(*w, a[0], pos));
}

Item fnPrepross(xb::Args& a) {
  // A logical argument is taken as is; any other non-NIL value counts as true and NIL as false.
  bool keep = a.isLogical(1) ? a.logAt(1) : !a.isNil(1);
  return xb::str(prepross(a.strAt(0), keep));
}

Item fnSeekIt(xb::Args& a) {
  WorkArea* w = currentArea();
  if (a.size() == 0 || !w) return {};
  // A controlling order (number above 0) means SEEK_IT seeks through the index and ignores the
  // field argument.
  if (w->orderInfo(xb::rdd::DBOI_NUMBER, {}, Item()).asInt() > 0) return xb::num(seekByOrder(*w, a[0]));
  int pos = fieldOf(*w, a[1]);
  // With an unknown field the area is not moved and the current record number is returned.
  if (pos == 0) return xb::num(w->recNo());
  uint32_t rec = quick_search(*w, a[0], pos);
  // quick_search leaves the area on its last probe, so the result is made current; it may be
  // RECCOUNT() + 1.
  w->goTo(rec);
  return xb::num(rec);
}

}  // namespace

uint32_t quick_search(WorkArea& area, const Item& value, int field) {
  if (isNumericField(area, field)) {
    Item v = asNumber(value);
    return bisect(area, [&] { return below(area.getValue(field), v); });
  }
  // Only the sought value loses ":.;,"; field values are compared with those characters kept.
  Item v = xb::str(removeChars(curcase(textOf(value)), ":.;,"));
  return bisect(area, [&] { return below(xb::str(curcase(textOf(area.getValue(field)))), v); });
}

std::string prepross(std::string_view text, bool keepHomonym) {
  // Texts that are empty or begin with a byte of 0x07 or below are returned untouched.
  if (text.empty() || static_cast<unsigned char>(text[0]) <= 0x07) return std::string(text);
  std::string s(text);
  // The cut happens at any blank followed by an upper-case I, V or X. Marks are tested before
  // lowering, so lower-case words are not cut.
  if (!keepHomonym) {
    // A homonym number (" I", " II", " V", " X" ...) ends the headword.
    for (const char* mark : {" I", " V", " X"})
      if (size_t p = s.find(mark); p != std::string::npos) s.erase(p + 1);
  }
  // Only ASCII letters are lowered here; RLOWER handles the rest.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  s = textFunction("RLOWER", s);  // the Cyrillic letters of the legacy code page
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // A backslash followed by B or b is dropped together with that letter.
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == 'B' || s[i + 1] == 'b')) {
      ++i;
      continue;
    }
    if (c == 0xB1 || c == 0xDB || c == '.' || c == '(' || c == ')' || c == '\'' || c == '-' || c == ',' ||
        c == ' ')
      continue;
    out += static_cast<char>(c);
  }
  return out;
}

uint32_t normalised_search(WorkArea& area, const Item& value, int field) {
  std::string text = textOf(value);
  // The homonym number is kept only when the sought text has an inner blank. "bank II" keeps it;
  // "bank" drops it on both sides.
  bool keep = trimBoth(text).find(' ') != std::string::npos;
  std::string v = prepross(text, keep);
  Item key = xb::str(v);
  uint32_t rec = bisect(area, [&] { return below(xb::str(normalisedField(area, field, keep)), key); });
  area.goTo(rec);
  // When the bisection lands on an unequal record, records rec-100 (at least 1) to rec+100 (at
  // most RECCOUNT()) are scanned. Example: rec 50 scans records 1..150, and the first equal record
  // wins.
  if (normalisedField(area, field, keep) != v) {
    uint32_t count = area.recCount();
    uint32_t from = rec > kScanReach ? rec - kScanReach : 1;
    uint32_t to = std::min(count, rec + kScanReach);
    for (uint32_t r = from; r <= to; ++r) {
      area.goTo(r);
      if (normalisedField(area, field, keep) == v) return r;
    }
    // When nothing equal is found, the bisection result is made current again.
    area.goTo(rec);
  }
  return rec;
}

void register_record_search_functions() {
  static const xb::FuncDef defs[] = {
      {"QSEARCH", fnQSearch},
      {"QQSEARCH", fnQQSearch},
      {"PREPROSS", fnPrepross},
      {"SEEK_IT", fnSeekIt},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::db
