// Calls of run-time library functions by name from the shell's own
// script-level functions (SELECT, RECNO, DBGOTO, ...), which are always
// registered.
#pragma once

#include <initializer_list>
#include <string_view>

#include "runtime/core/item.h"
#include "runtime/core/registry.h"

namespace lexmere::shell {

inline xb::Item rtl_call(std::string_view name, std::initializer_list<xb::Item> args = {}) {
  return xb::callByName(name, std::span<const xb::Item>(args.begin(), args.size()));
}

// Keeps the current work area for a scope when asked to: the area selected
// at the start is selected again at the end.
class KeepArea {
 public:
  explicit KeepArea(bool keep) : area_(keep ? rtl_call("SELECT").asInt() : 0) {}
  ~KeepArea() {
    if (area_ > 0) rtl_call("DBSELECTAREA", {xb::num(area_)});
  }
  KeepArea(const KeepArea&) = delete;
  KeepArea& operator=(const KeepArea&) = delete;

 private:
  int64_t area_;
};

}  // namespace lexmere::shell
