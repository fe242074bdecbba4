/*
 * Turns a typed field range into field numbers of an open work area. Each comma-separated item
 * loses every ')' and a leading GETFIELD( or LXFIELDGET(, and is then read as a number or else as
 * a field name. With NAME as field 3, "2, NAME-4" gives 2, 3, 4.
 */
#include "compar/field_range.h"

#include <cstdlib>
#include <string>

#include "compar/table_access.h"
#include "runtime/core/registry.h"

namespace lexmere::compar {

namespace {

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    // Empty parts are kept: "a,,b" splits into three.
    parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return parts;
    start = p + 1;
  }
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A number, or (when its numeric value is 0) the position of a field of
// that name.
int itemNumber(xb::rdd::WorkArea& a, const std::string& item) {
  std::string t = trim(item);
  // atoi reads only leading digits, so "3X" gives 3; a name gives 0 and is looked up as a field,
  // and an unknown name stays 0 and is later dropped by the range check.
  int n = std::atoi(t.c_str());
  return n != 0 ? n : fieldPos(a, t);
}

}  // namespace

std::vector<int> fieldRange(xb::rdd::WorkArea& a, std::string_view text, bool all) {
  std::string t = xb::upperAscii(text);
  int count = a.fieldCount();
  // With all, a blank text becomes "1-<count>".
  if (all && trim(t).empty()) t = "1-" + std::to_string(count);
  std::vector<int> out;
  if (trim(t).empty()) return out;
  for (std::string item : split(t, ',')) {
    std::erase(item, ')');
    item = trim(item);
    for (const char* prefix : {"GETFIELD(", "LXFIELDGET("})
      if (item.rfind(prefix, 0) == 0) item.erase(0, std::string(prefix).size());
    if (item.find('-') != std::string::npos) {
      std::vector<std::string> ends = split(item, '-');
      // Only the first and last ends are used, so "2-3-5" covers 2 through 5; a descending range
      // such as "5-2" yields nothing.
      int from = itemNumber(a, ends.front()), to = itemNumber(a, ends.back());
      for (int n = from; n <= to; ++n)
        if (n >= 1 && n <= count) out.push_back(n);
    } else {
      int n = itemNumber(a, item);
      if (n >= 1 && n <= count) out.push_back(n);
    }
  }
  return out;
}

}  // namespace lexmere::compar
