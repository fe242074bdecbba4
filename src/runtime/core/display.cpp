#include "runtime/core/display.h"

#include <cstdio>

namespace xb {

namespace {

// Until the run-time library installs the dialect's formatting: numbers in
// their width and decimals, the rest in its plainest form.
std::string plainDisplay(const Item& v) {
  char buf[64];
  switch (v.type()) {
    case Type::Nil: return "NIL";
    case Type::Logical: return v.asLogical() ? ".T." : ".F.";
    case Type::Numeric:
      if (v.isInteger()) std::snprintf(buf, sizeof buf, "%*lld", v.width(), static_cast<long long>(v.asInt()));
      else std::snprintf(buf, sizeof buf, "%*.*f", v.width(), v.decimals(), v.asDouble());
      return buf;
    case Type::String: return v.asString();
    case Type::Date: return std::to_string(v.asDate());
    default: return std::string(1, v.typeLetter());
  }
}

DisplayFn g_display = &plainDisplay;

}  // namespace

void setDisplayFormatter(DisplayFn fn) { g_display = fn ? fn : &plainDisplay; }
std::string display(const Item& v) { return g_display(v); }

}  // namespace xb
