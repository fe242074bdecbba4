#include "shell/dialog_values.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <glib.h>

#include "runtime/core/registry.h"
#include "runtime/rtl/format.h"

namespace lexmere::shell {

std::optional<int32_t> parse_field_integer(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
    if (v > int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return int32_t(v);
}

double parse_field_number(std::string_view text) {
  const xb::Item arg = xb::str(cut_utf8(text, kNumberTextMax));
  return xb::callByName("VAL", {&arg, 1}).asDouble();
}

std::string format_field_number(double v) {
  // STR() would write asterisks for what does not fit; the field shows the
  // whole number instead.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%8.2f", xb::roundHalfAway(v, 2));
  std::string s = buf;
  if (s == "   -0.00") s = "    0.00";
  return s;
}

std::string cut_utf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  size_t end = maxBytes;
  // Legacy 8-bit text has no characters to keep whole.
  if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr)) return std::string(text.substr(0, end));
  // Back off continuation bytes so that no character is split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

}  // namespace lexmere::shell
