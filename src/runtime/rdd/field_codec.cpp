/*
 * Converts field values between record bytes and run-time values. Dates go through Julian days,
 * and numbers are formatted by decimal-string rounding rather than binary arithmetic.
 * binaryInteger() scales and range-checks values for binary fields. parseNumber() reads a field
 * text exactly when it can and falls back to strtod. The UTF-16LE and UTF-8 converters substitute
 * U+FFFD for bad input.
 */
#include "runtime/rdd/field_codec.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/rtl/dates.h"
#include "runtime/rtl/format.h"

namespace xb::rdd::codec {

// Only the first eight characters are used; any later ones are ignored.
long dateFromText(std::string_view s) { return julianFromDtos(s.substr(0, 8)); }

void dateToText(long julian, char* out) {
  Ymd d = ymdFromJulian(julian);
  // Julian days of 0 or below, and years below 1, give the blank empty date.
  if (julian <= 0 || d.year < 1) {
    std::memset(out, ' ', 8);
    return;
  }
  int y = d.year;
  // The year is written least significant digit first into four places, so a year above 9999 keeps
  // only its last four digits.
  for (int i = 3; i >= 0; --i, y /= 10) out[i] = static_cast<char>('0' + y % 10);
  out[4] = static_cast<char>('0' + d.month / 10);
  out[5] = static_cast<char>('0' + d.month % 10);
  out[6] = static_cast<char>('0' + d.day / 10);
  out[7] = static_cast<char>('0' + d.day % 10);
}

bool formatNumber(double v, int width, int dec, char* out) {
  if (width <= 0 || !std::isfinite(v)) return false;
  if (dec < 0) dec = 0;
  // The shortest decimal form of the number, rounded half away from zero
  // at the decimals on its digits (so 2.675 gives 2.68, as STR() does).
  char buf[400];
  // Fixed notation with the shortest digits that round-trip, so 2.675 becomes "2.675" rather than
  // its binary expansion.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (res.ec != std::errc()) return false;
  std::string digits(buf, res.ptr);
  bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  size_t dot = digits.find('.');
  std::string ip = dot == std::string::npos ? digits : digits.substr(0, dot);
  std::string fp = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
  // The first dropped digit decides rounding. For 2.675 with dec 2, fp is "675" and fp[2] is '5',
  // so the value rounds up.
  bool up = static_cast<int>(fp.size()) > dec && fp[static_cast<size_t>(dec)] >= '5';
  fp.resize(static_cast<size_t>(dec), '0');
  std::string all = ip + fp;
  if (up) {
    int i = static_cast<int>(all.size()) - 1;
    while (i >= 0 && all[static_cast<size_t>(i)] == '9') all[static_cast<size_t>(i--)] = '0';
    if (i < 0)
      all.insert(all.begin(), '1');
    else
      ++all[static_cast<size_t>(i)];
  }
  // The integer and fraction parts are split again, because a carry may have added a digit.
  ip = all.substr(0, all.size() - static_cast<size_t>(dec));
  fp = all.substr(all.size() - static_cast<size_t>(dec));
  size_t nz = ip.find_first_not_of('0');
  ip = nz == std::string::npos ? "0" : ip.substr(nz);
  // A value that rounds to zero loses its minus sign; -0.004 with dec 2 gives "0.00".
  bool zero = all.find_first_not_of('0') == std::string::npos;
  std::string text = (negative && !zero ? "-" : "") + ip + (dec ? "." + fp : "");
  // When the text is too wide, out is left untouched.
  if (static_cast<int>(text.size()) > width) return false;
  std::memset(out, ' ', static_cast<size_t>(width) - text.size());
  std::memcpy(out + width - static_cast<int>(text.size()), text.data(), text.size());
  return true;
}

bool formatNumber(const Item& value, int width, int dec, char* out) {
  if (!value.isInteger()) return formatNumber(value.asDouble(), width, dec, out);
  std::string text = std::to_string(value.asInt());
  // An integer item gets zero decimals appended; 5 with dec 2 gives "5.00".
  if (dec > 0) text += "." + std::string(static_cast<size_t>(dec), '0');
  if (width <= 0 || static_cast<int>(text.size()) > width) return false;
  std::memset(out, ' ', static_cast<size_t>(width) - text.size());
  std::memcpy(out + width - static_cast<int>(text.size()), text.data(), text.size());
  return true;
}

bool binaryInteger(const Item& value, int dec, uint32_t bytes, int64_t* out) {
  if (dec < 0) dec = 0;
  if (value.isInteger()) {
    int64_t scale = 1;
    // Builds 10^dec and fails if that, or the product with the value, overflows 64 bits.
    for (int i = 0; i < dec; ++i)
      if (__builtin_mul_overflow(scale, 10, &scale)) return false;
    if (__builtin_mul_overflow(value.asInt(), scale, out)) return false;
  } else {
    // std::round rounds half away from zero. The result must lie in [-2^63, 2^63) to convert.
    double d = std::round(value.asDouble() * std::pow(10.0, dec));
    const double lim = std::ldexp(1.0, 63);
    if (!(d >= -lim && d < lim)) return false;
    *out = static_cast<int64_t>(d);
  }
  if (bytes >= 8) return true;
  // For a 4-byte field lim is 2^31, so stored values must lie from -2^31 to 2^31-1.
  const int64_t lim = int64_t{1} << (8 * bytes - 1);
  return *out >= -lim && *out < lim;
}

Item parseNumber(std::string_view s, int width, int dec) {
  // The plain spelling of the fields ("  -12.50") is read directly.
  size_t i = 0, n = s.size();
  while (i < n && (s[i] == ' ' || s[i] == '\0')) ++i;
  bool negative = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  // A whole number is read exactly as far as 64 bits reach.
  const uint64_t most = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t whole = 0;
  int digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') {
    const auto digit = static_cast<uint64_t>(s[i] - '0');
    // Eighteen digits always fit: only a longer number is checked.
    if (digits >= 18 && whole > (most - digit) / 10) break;
    whole = whole * 10 + digit;
    ++i;
    ++digits;
  }
  int64_t frac = 0;
  int fracDigits = 0;
  if (i < n && s[i] == '.') {
    ++i;
    // Fraction digits are taken only while the total stays at 17 or below. Any more leave text
    // behind, which also sends the number to strtod.
    while (i < n && s[i] >= '0' && s[i] <= '9' && digits + fracDigits < 17) {
      frac = frac * 10 + (s[i++] - '0');
      ++fracDigits;
    }
  }
  size_t rest = i;
  while (rest < n && (s[rest] == ' ' || s[rest] == '\0')) ++rest;
  double v;
  if (rest == n) {
    static const double kPow[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    v = static_cast<double>(whole) + (fracDigits ? static_cast<double>(frac) / kPow[fracDigits] : 0.0);
    if (negative) v = -v;
    if (dec == 0 && !fracDigits)
      return Item::integer(negative ? static_cast<int64_t>(~whole + 1) : static_cast<int64_t>(whole), width);
  } else {
    char buf[64];
    size_t m = 0;
    // The fallback drops blanks and NULs and keeps at most 63 characters. A text with none left
    // reads as 0, and a non-finite result is also replaced by 0.
    for (char c : s) {
      if (c == ' ' || c == '\0') continue;
      if (m + 1 >= sizeof buf) break;
      buf[m++] = c;
    }
    buf[m] = '\0';
    v = m ? std::strtod(buf, nullptr) : 0.0;
    if (!std::isfinite(v)) v = 0;
  }
  // With no decimals, whole values below 9e15 become integer items; "12.0" with dec 0, for
  // example, gives the integer 12.
  if (dec == 0 && std::fabs(v) < 9.0e15 && v == std::trunc(v)) return Item::integer(static_cast<int64_t>(v), width);
  return Item::number(v, width, dec);
}

namespace {
// Encodes a code point in one to four UTF-8 bytes depending on its range.
void putUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
}  // namespace

std::string utf16ToUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  // An odd trailing byte makes no whole unit and is ignored.
  size_t n = in.size() / 2;
  auto unit = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<uint8_t>(in[2 * i]) | (static_cast<uint8_t>(in[2 * i + 1]) << 8));
  };
  for (size_t i = 0; i < n; ++i) {
    uint32_t u = unit(i);
    // A high surrogate followed by a low one combines into one code point: D83D DE00 gives 0x10000
    // + (0x3D << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      putUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      putUtf8(out, 0xFFFD);
    } else {
      putUtf8(out, u);
    }
  }
  return out;
}

std::string utf8ToUtf16(std::string_view in, size_t maxUnits) {
  std::string out;
  size_t units = 0;
  size_t i = 0;
  auto put = [&](uint32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  while (i < in.size()) {
    auto c = static_cast<uint8_t>(in[i]);
    // Bytes that cannot start a sequence (0x80-0xBF, 0xF8 and above) keep this U+FFFD with a
    // length of 1.
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      // A sequence cut off by the end of the input gives one U+FFFD for its lead byte, and
      // decoding goes on at the next byte.
      if (i + len > in.size()) {
        len = 1;
      } else {
        // The lead byte's payload mask is 0x7F >> len: 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        cp = c & (0x7F >> len);
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
          auto cc = static_cast<uint8_t>(in[i + k]);
          if ((cc & 0xC0) != 0x80) ok = false;
          cp = (cp << 6) | (cc & 0x3F);
        }
        // A bad continuation byte, a value above 0x10FFFF or a surrogate gives U+FFFD for the lead
        // byte only, so the following bytes are decoded again on their own.
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
          cp = 0xFFFD;
          len = 1;
        }
      }
    }
    size_t need = cp >= 0x10000 ? 2 : 1;
    // The loop stops before a code point that would pass maxUnits, so a surrogate pair is never
    // split.
    if (units + need > maxUnits) break;
    if (cp >= 0x10000) {
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
    units += need;
    i += len;
  }
  return out;
}

}  // namespace xb::rdd::codec
