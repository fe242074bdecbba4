/*
 * Converts script values to text by type letter and text back to typed values. to_text renders
 * arrays through arrayText, which keeps a stack of the arrays being rendered to catch
 * self-containment and excess depth; to_type reuses to_text for the string types.
 */
#include "text/value_text.h"

#include <glib.h>

#include <algorithm>
#include <vector>

#include "runtime/core/classdef.h"
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/dates.h"
#include "runtime/rtl/format.h"

namespace lexmere::text {

namespace {

// Arrays nested deeper than this are refused with the dialect's error.
constexpr size_t kMaxNesting = 256;

// An array's text, its elements through to_text. An array that contains
// itself shows as "{...}" where it comes round again, as HB_VALTOEXP
// shows it.
void arrayText(const xb::Item& value, std::string& out, std::vector<const xb::ArrayObj*>& open) {
  const xb::ArrayObj* a = value.asArray();
  // An array already on the stack is being rendered further up, so recursing would never end; a =
  // {1, a} shows as "{1,{...}}".
  if (std::find(open.begin(), open.end(), a) != open.end()) {
    out += "{...}";
    return;
  }
  // After 256 open levels the complexity error is raised and this branch adds nothing.
  if (open.size() >= kMaxNesting) {
    xb::errorRT(xb::EG_COMPLEXITY, 1001, "TOSTRING", std::span<const xb::Item>(&value, 1),
                "Operation too complex: arrays nested too deeply");
    return;
  }
  open.push_back(a);
  out += '{';
  bool first = true;
  for (const xb::Item& e : value.elements()) {
    if (!first) out += ',';
    first = false;
    if (e.isArray()) {
      arrayText(e, out, open);
      continue;
    }
    xb::Item t = to_text(e);
    // Elements whose conversion is not a string add nothing, but their comma stays.
    if (t.isString()) out += t.asString();
  }
  out += '}';
  open.pop_back();
}

}  // namespace

xb::Item to_text(const xb::Item& value, char type) {
  if (type == '\0') type = value.typeLetter();
  switch (g_ascii_toupper(type)) {
    case 'C':
    case 'V':
    case 'M':
      // A value whose type differs from the requested string type is converted by its own type
      // instead.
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
      std::string s;
      std::vector<const xb::ArrayObj*> open;
      arrayText(value, s, open);
      return xb::str(std::move(s));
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
  // The letter is uppercased first, so "d" and "D" match alike.
  if (value.typeLetter() == type) return value;
  switch (type) {
    case 'D':
      // A non-string value gives date 0.
      return xb::Item::date(value.isString() ? xb::ctod(value.asString()) : 0);
    case 'N':
    case 'I':
      if (!value.isString()) return xb::num(0);
      return xb::callByName("VAL", std::span<const xb::Item>(&value, 1));
    case 'L': {
      if (!value.isString()) return xb::lgc(false);
      const std::string up = xb::upperAscii(value.asString());
      // Only an exact match after uppercasing counts, so "yes" or " Y" give false.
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
