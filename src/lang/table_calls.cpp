#include "lang/table_calls.h"

#include <vector>

#include "runtime/core/registry.h"

namespace lang {

xb::Item callTable(std::string_view name, std::initializer_list<xb::Item> args) {
  std::vector<xb::Item> v(args);
  return xb::callByName(name, v);
}

KeepSelectedArea::KeepSelectedArea() : area_(callTable("SELECT")) {}

KeepSelectedArea::~KeepSelectedArea() {
  try {
    callTable("DBSELECTAREA", {area_});
  } catch (...) {
    // Leaving the scope by an error: that error is what the caller sees.
  }
}

std::string fieldText(int n) {
  xb::Item v = callTable("FIELDGET", {xb::num(n)});
  std::string s(v.str());
  size_t end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

}  // namespace lang
