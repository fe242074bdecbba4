/*
 * Reads and writes the slots of the public array CFG by their 1-based number. Every accessor goes
 * through cfg_array, so a missing or non-array CFG makes the readers fall back to nothing, false,
 * 0 or 0.0, and makes cfg_set do nothing.
 */
#include "shell/cfg_slots.h"

#include "runtime/core/memvar.h"

namespace lexmere::shell {

xb::Item cfg_array() {
  xb::MemvarObj* v = xb::memvar::find("CFG");
  if (!v || !v->value.isArray()) return {};
  return v->value;
}

std::optional<xb::Item> cfg_get_item(int n) {
  xb::Item a = cfg_array();
  // A NIL CFG fails this test for every n, just as an n outside 1 to the length does.
  if (n < 1 || static_cast<size_t>(n) > a.arrayLen()) return std::nullopt;
  return a.elements()[static_cast<size_t>(n - 1)];
}

bool cfg_get_logical(int n) {
  auto v = cfg_get_item(n);
  return v && v->asLogical();
}

double cfg_get_double(int n) {
  auto v = cfg_get_item(n);
  return v ? v->asDouble() : 0.0;
}

long cfg_get_int(int n) {
  auto v = cfg_get_item(n);
  return v ? static_cast<long>(v->asInt()) : 0;
}

std::optional<std::string> cfg_get_string(int n) {
  auto v = cfg_get_item(n);
  // A slot holding a number or a logical gives nothing here rather than a converted text.
  if (!v || !v->isString()) return std::nullopt;
  return v->asString();
}

void cfg_set(int n, xb::Item value) {
  xb::Item a = cfg_array();
  if (n < 1 || static_cast<size_t>(n) > a.arrayLen()) return;
  a.elements()[static_cast<size_t>(n - 1)] = std::move(value);
}

}  // namespace lexmere::shell
