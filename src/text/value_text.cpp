#include "text/value_text.h"

#include <glib.h>

#include "runtime/core/classdef.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/dates.h"
#include "runtime/rtl/format.h"

namespace lexmere::text {

xb::Item to_text(const xb::Item& value, char type) {
  if (type == '\0') type = value.typeLetter();
  switch (g_ascii_toupper(type)) {
    case 'C':
    case 'V':
    case 'M':
      return value.isString() ? value : to_text(value);
    case 'N': return xb::str(xb::plainNumber(value));
    case 'D':
      return xb::str(xb::dtoc(value.asDate()));
    case 'L':
      return xb::str(value.asLogical() ? "Y" : "N");
    case 'U':
      return xb::str("");
    case 'O': {
      const xb::ObjectObj* o = value.asObject();
      return xb::str(o && o->classDef() ? o->classDef()->name : std::string());
    }
    case 'A': {
      std::string s = "{";
      bool first = true;
      for (const xb::Item& e : value.elements()) {
        if (!first) s += ',';
        first = false;
        xb::Item t = to_text(e);
        s += t.isString() ? t.asString() : std::string();
      }
      return xb::str(s + "}");
    }
    case 'B':
    case 'H':
    case 'P':
      return xb::callByName("HB_VALTOEXP", std::span<const xb::Item>(&value, 1));
    default:
      return value;
  }
}

xb::Item to_type(const xb::Item& value, char type) {
  type = static_cast<char>(g_ascii_toupper(type));
  if (value.typeLetter() == type) return value;
  switch (type) {
    case 'D':
      return xb::Item::date(value.isString() ? xb::ctod(value.asString()) : 0);
    case 'N':
    case 'I':
      if (!value.isString()) return xb::num(0);
      return xb::callByName("VAL", std::span<const xb::Item>(&value, 1));
    case 'L': {
      if (!value.isString()) return xb::lgc(false);
      const std::string up = xb::upperAscii(value.asString());
      return xb::lgc(up == "T" || up == "Y" || up == ".T." || up == ".Y.");
    }
    case 'C':
    case 'M':
    case 'V':
      return to_text(value);
    default:
      return xb::Item();
  }
}

}  // namespace lexmere::text
