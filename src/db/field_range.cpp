/*
 * Parses the text forms of field lists and record scopes and exposes both as script functions on
 * the current work area. field_range splits at commas, strips call syntax and resolves each side
 * through fieldOf, which tries a number before a field name; valid_scope reads the numbers on both
 * sides of a dash.
 */
#include "db/field_range.h"

#include <string>

#include "db/field_ref.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"

namespace lexmere::db {

namespace {

using xb::Args;
using xb::Item;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The numeric value of a text, as VAL reads it (its integer part).
long numberOf(std::string_view s) {
  s = trim(s);
  bool negative = !s.empty() && s.front() == '-';
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    // Once the value reaches 1000000000, further digits are skipped, so it cannot overflow.
    if (n < 1000000000) n = n * 10 + (c - '0');
  }
  return negative ? -n : n;
}

// One side of an item: a number, or the position of the field it names.
long fieldOf(xb::rdd::WorkArea& area, std::string_view part) {
  long n = numberOf(part);
  // A side reading as 0, such as "WORD" or an empty one, is looked up as a field name instead; an
  // empty side gives 0.
  return n != 0 ? n : field_position_of_name(area, trim(part));
}

std::string withoutCallSyntax(std::string item) {
  // Every closing parenthesis goes, wherever it is, and then a leading GETFIELD( or LXFIELDGET(
  // prefix, so "GETFIELD(3)" becomes "3".
  std::erase(item, ')');
  std::string_view s = trim(item);
  for (std::string_view prefix : {std::string_view("GETFIELD("), std::string_view("LXFIELDGET(")})
    if (s.substr(0, prefix.size()) == prefix) s.remove_prefix(prefix.size());
  return std::string(s);
}

Item fnFieldRange(Args& a) {
  std::vector<Item> out;
  if (xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea())
    for (int n : field_range(*w, a.strAt(0), a.logAt(1))) out.push_back(xb::num(n));
  return Item::array(std::move(out));
}

Item fnValidScope(Args& a) {
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  RecordScope s;
  // Without an area the record count is 0, and only a valid scope sets the reference arguments 1
  // and 2.
  if (!valid_scope(a.strAt(0), w ? static_cast<long>(w->recCount()) : 0, s)) return xb::lgc(false);
  a.setRef(1, xb::num(s.first));
  a.setRef(2, xb::num(s.last));
  return xb::lgc(true);
}

}  // namespace

std::vector<int> field_range(xb::rdd::WorkArea& area, std::string_view rawText, bool all) {
  std::string text = xb::upperAscii(rawText);
  long count = area.fieldCount();
  if (all && trim(text).empty()) text = "1-" + std::to_string(count);
  std::vector<int> out;
  size_t from = 0;
  // The loop runs at least once, even for an empty text; an empty item resolves to 0 and is
  // dropped.
  while (from <= text.size()) {
    size_t comma = text.find(',', from);
    std::string item = withoutCallSyntax(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    size_t dash = item.find('-');
    if (dash != std::string::npos) {
      long first = fieldOf(area, std::string_view(item).substr(0, dash));
      long last = fieldOf(area, std::string_view(item).substr(dash + 1));
      // A range is clamped to 1..count and yields nothing when reversed: "5-2" adds none, and "-3"
      // (empty first side, 0) gives 1, 2, 3.
      for (long n = std::max(first, 1L); n <= std::min(last, count); ++n) out.push_back(static_cast<int>(n));
    } else if (long n = fieldOf(area, item); n >= 1 && n <= count) {
      out.push_back(static_cast<int>(n));
    }
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return out;
}

bool valid_scope(std::string_view rawScope, long recCount, RecordScope& out) {
  std::string scope = xb::upperAscii(trim(rawScope));
  if (scope.empty() || scope.starts_with("ALL")) {
    out = {1, recCount};
    return true;
  }
  size_t dash = scope.find('-');
  if (dash == std::string::npos) return false;
  long first = std::max(numberOf(std::string_view(scope).substr(0, dash)), 1L);
  long last = numberOf(std::string_view(scope).substr(dash + 1));
  // An out-of-range last becomes the record count: with 10 records "3-" gives 3..10, while "12-"
  // gives last 10 below first 12 and fails.
  if (last <= 0 || last > recCount) last = recCount;
  if (last < first) return false;
  out = {first, last};
  return true;
}

void register_field_range_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"FIELDRANGE", fnFieldRange},
      {"VALIDSCOPE", fnValidScope},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
