// Conversions between numbers, strings and other items: STR, VAL, STRZERO,
// TRANSFORM, HB_NTOS, HB_STRFORMAT, HB_VALTOEXP and the binary forms of
// integers (BIN2L and friends: little-endian, as the dialect stores them).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "runtime/core/sets.h"
#include "runtime/rtl/arg_error.h"
#include "runtime/rtl/basic_functions.h"
#include "runtime/rtl/format.h"
#include "runtime/rtl/transform.h"

namespace xb {

namespace {

using std::string_view;

constexpr int kMaxFormatWidth = 255;

int widthArg(const Args& a, size_t i) { return a.isNumeric(i) ? static_cast<int>(std::clamp<int64_t>(a.intAt(i), -1, 1024)) : -1; }

// Whether a call of STR or STRZERO passes a number and, for each width
// and decimals it passes (NIL too), a number.
bool numberWidthDecimals(const Args& a) {
  return a.isNumeric(0) && (a.size() < 2 || a.isNumeric(1)) && (a.size() < 3 || a.isNumeric(2));
}

// STR(n [, width [, decimals]])
Item fnStr(Args& a) {
  if (!numberWidthDecimals(a)) return argError(a, 1099);
  int width = omitted(a, 1) ? kOwnWidth : std::max(widthArg(a, 1), 0);
  int dec = omitted(a, 2) ? -1 : static_cast<int>(std::clamp<int64_t>(a.intAt(2), -1, 64));
  if (dec < 0 && !omitted(a, 2)) dec = 0;
  return str(strNumber(a[0], width, dec));
}

// STRZERO: STR with the leading blanks turned into zeros; a minus sign goes
// in front of them ("-0005").
Item fnStrzero(Args& a) {
  if (!numberWidthDecimals(a)) return argError(a, 6003);
  Item s = fnStr(a);
  std::string out = s.asString();
  size_t b = out.find_first_not_of(' ');
  if (b == std::string::npos || b == 0) return s;
  bool negative = out[b] == '-';
  for (size_t k = 0; k < b; ++k) out[k] = '0';
  if (negative) {
    out[b] = '0';
    out[0] = '-';
  }
  return str(std::move(out));
}

// HB_NTOS(n): STR(n) without the leading blanks; "" for anything else.
Item fnHbNtos(Args& a) {
  if (!a.isNumeric(0)) return str("");
  std::string s = strNumber(a[0]);
  return str(s.substr(std::min(s.find_first_not_of(' '), s.size())));
}

// VAL(s): reads blanks, a sign, digits and a decimal point with digits, up
// to the first other character. The result is as wide as the text (10 when
// it is empty) and has as many decimals as the text has characters after
// the point ("12.50" has 2, "1.2.3" has 3); text without a point gives an
// integer, or a double of at most 20 columns when the value is beyond 32
// bits.
Item fnVal(Args& a) {
  if (!a.isString(0)) return argError(a, 1098);
  string_view s = a.strAt(0);
  int len = static_cast<int>(std::min<size_t>(s.size(), 255));
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::string text;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) text += s[i++];
  size_t digits = 0;
  size_t point = std::string::npos;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      text += c;
      ++digits;
    } else if (c == '.' && point == std::string::npos) {
      text += c;
      point = i;
    } else {
      break;
    }
  }
  double v = digits ? std::strtod(text.c_str(), nullptr) : 0.0;
  if (point == std::string::npos) {
    if (std::fabs(v) <= 2147483647.0) return Item::integer(static_cast<int64_t>(v), len ? len : 10);
    // A whole number beyond 32 bits is at most 20 columns, as wide as the
    // dialect's widest integer: one that needs more prints as asterisks.
    return Item::number(v, std::min(std::max(len, Item::doubleWidth(v, 0)), 20), 0);
  }
  int decimals = static_cast<int>(std::min<size_t>(s.size() - point - 1, 64));
  int needed = static_cast<int>(numberText(v, decimals).size());
  return Item::number(v, std::max({len, decimals + 2, needed}), decimals);
}

Item fnTransform(Args& a) {
  if (!omitted(a, 1) && !a.isString(1)) return argError(a, 1122);
  const Item& v = a[0];
  if (!(v.isString() || v.isNumeric() || v.isDate() || v.isLogical())) return argError(a, 1122);
  return str(transform(v, a.strAt(1)));
}

// ---- HB_STRFORMAT(format, args...) ----
// printf-like: %[flags][width][.precision]conversion with flags "-" (left),
// "0" (zero fill), "+" and " " (sign of positives); conversions d (whole
// number, rounded half away from zero), x X (hexadecimal), f (decimals,
// rounded half away from zero; 6 when no precision is given), c (the
// character of a code), s (a string; any other item gives ""; precision
// cuts), %% a percent sign; any other letter is copied as it is. "%n$"
// right after the percent sign takes the n-th argument ("%2$s %1$s"). A
// missing argument formats as NIL (0 for numbers, "" for strings).

double asNumber(const Item& v) {
  if (v.isNumeric()) return v.asDouble();
  if (v.isString()) return std::strtod(std::string(v.str()).c_str(), nullptr);
  if (v.isLogical()) return v.asLogical() ? 1 : 0;
  if (v.isDate()) return static_cast<double>(v.asDate());
  return 0;
}

std::string hbStrFormat(string_view fmt, std::span<const Item> args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') {
      out += fmt[i];
      continue;
    }
    size_t start = i++;
    // "%2$s": the argument by its position (1-based) instead of the next one.
    size_t position = 0;
    size_t digitsEnd = i;
    while (digitsEnd < fmt.size() && fmt[digitsEnd] >= '0' && fmt[digitsEnd] <= '9') ++digitsEnd;
    if (digitsEnd > i && digitsEnd < fmt.size() && fmt[digitsEnd] == '$') {
      for (size_t k = i; k < digitsEnd; ++k) position = std::min<size_t>(position * 10 + static_cast<size_t>(fmt[k] - '0'), 1000);
      i = digitsEnd + 1;
    }
    bool left = false, zero = false, plus = false, space = false;
    for (; i < fmt.size(); ++i) {
      char f = fmt[i];
      if (f == '-') left = true;
      else if (f == '0') zero = true;
      else if (f == '+') plus = true;
      else if (f == ' ') space = true;
      else break;
    }
    int width = 0, prec = -1;
    for (; i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9'; ++i) width = std::min(width * 10 + (fmt[i] - '0'), kMaxFormatWidth);
    if (i < fmt.size() && fmt[i] == '.') {
      prec = 0;
      for (++i; i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9'; ++i) prec = std::min(prec * 10 + (fmt[i] - '0'), 64);
    }
    if (i >= fmt.size()) {  // an unfinished specification is copied as it is
      out.append(fmt.substr(start));
      break;
    }
    char conv = fmt[i];
    if (conv == '%') {
      out += '%';
      continue;
    }
    size_t argIndex = position > 0 ? position - 1 : next;
    const Item& arg = argIndex < args.size() ? args[argIndex] : Args::nilItem();
    std::string body;
    bool numeric = true;
    switch (conv) {
      case 'd': body = numberText(asNumber(arg), 0); break;
      case 'f': body = numberText(asNumber(arg), prec < 0 ? 6 : prec); break;
      case 'x':
      case 'X': {
        char buf[32];
        double d = asNumber(arg);
        long long n = std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<long long>(d) : 0;
        std::snprintf(buf, sizeof buf, conv == 'x' ? "%llx" : "%llX", static_cast<unsigned long long>(n));
        body = buf;
        break;
      }
      case 'c':
        numeric = false;
        if (arg.isNumeric()) body = std::string(1, static_cast<char>(arg.asInt()));
        break;
      case 's':
        numeric = false;
        body = arg.asString();
        if (prec >= 0 && static_cast<size_t>(prec) < body.size()) body.resize(static_cast<size_t>(prec));
        break;
      default:  // not a conversion: copied as it is
        out.append(fmt.substr(start, i - start + 1));
        continue;
    }
    if (position == 0) ++next;
    std::string sign;
    if (numeric && !body.empty() && body[0] == '-') {
      sign = "-";
      body.erase(0, 1);
    } else if (numeric && (conv == 'd' || conv == 'i' || conv == 'f')) {
      sign = plus ? "+" : space ? " " : "";
    }
    size_t len = sign.size() + body.size();
    size_t pad = static_cast<size_t>(width) > len ? static_cast<size_t>(width) - len : 0;
    if (left)
      out += sign + body + std::string(pad, ' ');
    else if (zero && numeric)
      out += sign + std::string(pad, '0') + body;
    else
      out += std::string(pad, ' ') + sign + body;
  }
  return out;
}

Item fnHbStrFormat(Args& a) {
  if (!a.isString(0)) return argError(a, 1099);
  std::span<const Item> all = a.all();
  return str(hbStrFormat(a.strAt(0), all.subspan(std::min<size_t>(1, all.size()))));
}

// ---- HB_VALTOEXP(value): the value as expression text that evaluates back
// to it. Strings take the first of "..", '..', [..] that can hold them; a
// string with a NUL, CR or LF byte, or with all three delimiters, is written
// e"..." with backslash escapes. Dates are 0dYYYYMMDD; arrays and hashes are
// written element by element ("{...}" for one that contains itself); a
// block is "{|| ... }", whatever its source.

std::string escapedString(string_view s) {
  std::string out = "e\"";
  for (char c : s) {
    switch (c) {
      case '\0': out += "\\000"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out + '"';
}

std::string quoteString(string_view s) {
  if (s.find_first_of(string_view("\0\r\n", 3)) != string_view::npos) return escapedString(s);
  if (s.find('"') == string_view::npos) return "\"" + std::string(s) + "\"";
  if (s.find('\'') == string_view::npos) return "'" + std::string(s) + "'";
  if (s.find(']') == string_view::npos) return "[" + std::string(s) + "]";
  return escapedString(s);
}

void valToExp(const Item& v, std::string& out, std::vector<const void*>& open) {
  switch (v.type()) {
    case Type::Nil: out += "NIL"; return;
    case Type::Logical: out += v.asLogical() ? ".T." : ".F."; return;
    case Type::Numeric: {
      std::string s = strNumber(v);
      out += s.substr(std::min(s.find_first_not_of(' '), s.size()));
      return;
    }
    case Type::String: out += quoteString(v.str()); return;
    case Type::Date: {
      std::string s = dtos(v.asDate());
      out += "0d" + (s[0] == ' ' ? std::string("00000000") : s);
      return;
    }
    case Type::Array:
    case Type::Hash: {
      const void* id = v.isArray() ? static_cast<const void*>(v.asArray()) : static_cast<const void*>(v.asHash());
      if (std::find(open.begin(), open.end(), id) != open.end() || open.size() >= 256) {
        out += "{...}";
        return;
      }
      open.push_back(id);
      out += '{';
      if (v.isArray()) {
        bool first = true;
        for (const Item& e : v.elements()) {
          if (!first) out += ", ";
          first = false;
          valToExp(e, out, open);
        }
      } else {
        HashObj* h = v.asHash();
        if (h->size() == 0) out += "=>";
        for (size_t k = 0; k < h->size(); ++k) {
          if (k) out += ", ";
          valToExp(h->keyAt(k), out, open);
          out += "=>";
          valToExp(h->valueAt(k), out, open);
        }
      }
      out += '}';
      open.pop_back();
      return;
    }
    case Type::Block: out += "{|| ... }"; return;
    default: out += displayString(v); return;
  }
}

Item fnHbValToExp(Args& a) {
  std::string out;
  std::vector<const void*> open;
  valToExp(a[0], out, open);
  return str(std::move(out));
}

// ---- binary integers ----

uint32_t readLE(string_view s, size_t bytes) {
  uint32_t v = 0;
  for (size_t k = 0; k < bytes && k < s.size(); ++k) v |= static_cast<uint32_t>(static_cast<unsigned char>(s[k])) << (8 * k);
  return v;
}

std::string writeLE(uint32_t v, size_t bytes) {
  std::string s(bytes, '\0');
  for (size_t k = 0; k < bytes; ++k) s[k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  return s;
}

// The argument as a 32-bit pattern: truncated toward zero, then wrapped.
uint32_t bits(const Args& a) { return static_cast<uint32_t>(static_cast<uint64_t>(a.intAt(0))); }

// A 32-bit result: ten columns wide, whatever its value.
Item fnBin2L(Args& a) { return Item::integer(static_cast<int32_t>(readLE(a.strAt(0), 4)), 10); }
Item fnBin2I(Args& a) { return num(static_cast<int16_t>(readLE(a.strAt(0), 2))); }
Item fnBin2W(Args& a) { return num(static_cast<uint16_t>(readLE(a.strAt(0), 2))); }
Item fnL2Bin(Args& a) { return str(writeLE(bits(a), 4)); }
Item fnI2Bin(Args& a) { return str(writeLE(bits(a), 2)); }

}  // namespace

void registerConversionFunctions() {
  static const FuncDef kFunctions[] = {
      {"STR", fnStr},
      {"STRZERO", fnStrzero},
      {"HB_NTOS", fnHbNtos},
      {"VAL", fnVal},
      {"TRANSFORM", fnTransform},
      {"HB_STRFORMAT", fnHbStrFormat},
      {"HB_VALTOEXP", fnHbValToExp},
      {"BIN2L", fnBin2L},
      {"BIN2I", fnBin2I},
      {"BIN2W", fnBin2W},
      {"L2BIN", fnL2Bin},
      {"I2BIN", fnI2Bin},
      {"W2BIN", fnI2Bin},
  };
  Registry::global().add(kFunctions);
}

}  // namespace xb
