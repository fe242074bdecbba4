#include "procs/fixed_decimals.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace lexmere::procs {
namespace {

// A double's own precision in significant digits, and the most decimals
// that needed() answers.
constexpr int kPrecision = 15;

// Room for "%.*f" of the largest double with the most decimals a field has.
constexpr int kTextSize = 400;

// "%.*f" of the number: std::to_chars with a precision writes exactly what
// printf writes.
std::string_view fixed_text(double d, int decimals, char (&text)[kTextSize]) {
  const auto written = std::to_chars(text, text + kTextSize, d, std::chars_format::fixed, decimals);
  return {text, written.ptr};
}

double read_back(std::string_view text) {
  double back = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), back).ec != std::errc()) {
    // Out of a double's range: what strtod gives.
    const std::string copy(text);
    back = std::strtod(copy.c_str(), nullptr);
  }
  return back;
}

int digits_of(uint64_t n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// The fractional digits of the shortest decimal that reads back as the
// number: from its digits and exponent in scientific form, "d.ddde-XX".
int shortest_fraction(double d) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, std::fabs(d), std::chars_format::scientific);
  const std::string_view form(text, written.ptr);
  const size_t e = form.find('e');
  const int digits = static_cast<int>(e) - (e > 1 ? 1 : 0);
  int exponent = 0;
  std::from_chars(form.data() + e + 2, form.data() + form.size(), exponent);
  if (form[e + 1] == '-') exponent = -exponent;
  return std::max(0, digits - 1 - exponent);
}

}  // namespace

FixedDecimals::FixedDecimals(double d) : d_(d) {
  const auto bits = std::bit_cast<uint64_t>(d);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  const uint64_t mantissa = biased ? fraction | uint64_t{1} << 52 : fraction;
  const int exponent = (biased ? biased - 1075 : -1074) + (mantissa ? std::countr_zero(mantissa) : 0);
  exact_ = mantissa && exponent < 0 ? -exponent : 0;
  // A decimal reads back as the number, so the shortest has no more digits.
  shortest_ = exact_ > 0 ? shortest_fraction(d) : 0;
  // Below the smallest normal power of two the doubles lie evenly.
  lopsided_ = fraction == 0 && biased > 1;
}

bool FixedDecimals::reads_back(int decimals) const {
  // Written exactly.
  if (decimals >= exact_) return true;
  // Fewer decimals that read back as the number would be a form shorter
  // than the shortest.
  if (decimals < shortest_) return false;
  // The shortest form lies within the doubles' half-distance of the number,
  // and the nearest decimal of as many digits or more no further away, on
  // either side alike.
  if (!lopsided_) return true;
  char text[kTextSize];
  return read_back(fixed_text(d_, decimals, text)) == d_;
}

int FixedDecimals::needed() const {
  for (int decimals = shortest_; decimals < kPrecision; ++decimals)
    if (reads_back(decimals)) return decimals;
  return kPrecision;
}

bool FixedDecimals::keeps(int decimals) const {
  if (reads_back(decimals)) return true;
  char text[kTextSize], value[32], back[32];
  const double read = read_back(fixed_text(d_, decimals, text));
  const auto value_end = std::to_chars(value, value + sizeof value, d_, std::chars_format::general, kPrecision);
  const auto back_end = std::to_chars(back, back + sizeof back, read, std::chars_format::general, kPrecision);
  return std::string_view(value, value_end.ptr) == std::string_view(back, back_end.ptr);
}

int FixedDecimals::width(int decimals) const {
  // A decimal that reads back as the number has the number's whole part: a
  // rounding up to the next whole number would read back as that number.
  const bool whole_kept = decimals >= exact_ || (decimals >= shortest_ && !lopsided_);
  if (whole_kept && std::fabs(d_) < 0x1p64) {
    return (std::signbit(d_) ? 1 : 0) + digits_of(static_cast<uint64_t>(std::fabs(d_))) +
           (decimals > 0 ? decimals + 1 : 0);
  }
  char text[kTextSize];
  return static_cast<int>(fixed_text(d_, decimals, text).size());
}

int FixedDecimals::whole_width() const {
  const double whole = std::trunc(std::fabs(d_));
  int digits;
  if (whole < 0x1p64) {
    digits = digits_of(static_cast<uint64_t>(whole));
  } else {
    char text[kTextSize];
    digits = static_cast<int>(fixed_text(whole, 0, text).size());
  }
  return digits + (d_ < 0 ? 1 : 0);
}

}  // namespace lexmere::procs
