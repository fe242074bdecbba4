/*
 * Turns form-field text into integers and numbers, turns numbers back into field text, and cuts
 * text to a byte limit without splitting a UTF-8 character. parse_field_number runs its input
 * through cut_utf8 with kNumberTextMax before trimming, so only that leading part is ever read.
 */
#include "shell/dialog_values.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <glib.h>

#include "runtime/rtl/format.h"

namespace lexmere::shell {

// Digits are summed in 64 bits and the loop stops once the value passes INT32_MAX + 1, so it
// cannot overflow. The range check after the sign is applied then decides the result:
// "-2147483648" becomes INT32_MIN, while "2147483648" fails. A trailing blank is not a digit, so
// "7 " fails.
std::optional<int32_t> parse_field_integer(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Catches both the empty text and a lone sign such as "-".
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

// std::from_chars takes no leading '+', so one is removed first. The character checks before
// parsing keep out exponents, "inf", "nan" and hex. A lone "+" or "-" leaves an empty unsigned
// part and fails.
std::optional<double> parse_field_number(std::string_view text) {
  const std::string kept = cut_utf8(text, kNumberTextMax);
  const size_t first = kept.find_first_not_of(" \t");
  if (first == std::string::npos) return 0.0;
  const size_t last = kept.find_last_not_of(" \t");
  std::string_view number = std::string_view(kept).substr(first, last - first + 1);
  if (number.front() == '+') number.remove_prefix(1);
  const std::string_view unsigned_part = number.starts_with('-') ? number.substr(1) : number;
  if (unsigned_part.empty() || unsigned_part.find_first_not_of("0123456789.") != std::string_view::npos ||
      unsigned_part.find_first_of("0123456789") == std::string_view::npos ||
      std::count(unsigned_part.begin(), unsigned_part.end(), '.') > 1)
    return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // A parse that stops short of the end also fails, so no trailing text is ever ignored.
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

std::string format_field_number(double v) {
  // STR() would write asterisks for what does not fit; the field shows the
  // whole number instead.
  char buf[64];
  // Rounding happens before printing, so the halfway case is decided by xb::roundHalfAway and not
  // by printf.
  std::snprintf(buf, sizeof buf, "%8.2f", xb::roundHalfAway(v, 2));
  std::string s = buf;
  // A negative value that rounds to zero prints with a minus sign; it is shown as plain zero.
  if (s == "   -0.00") s = "    0.00";
  return s;
}

// The cut is made before the byte at maxBytes. While that byte is a continuation byte, the cut
// moves back to the lead byte. For example, "aé" (61 C3 A9) with maxBytes 2 gives "a".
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
