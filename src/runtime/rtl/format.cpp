#include "runtime/rtl/format.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/core/sets.h"

namespace xb {

namespace {

// Widths and decimals are clamped so that STR(1, 1e9) cannot exhaust memory.
constexpr int kMaxWidth = 255;
constexpr int kMaxDecimals = 64;
// Up to this magnitude rounding at given decimals goes through the decimal
// digits below; beyond it the double has no fraction left to round.
constexpr double kDecimalLimit = 1e15;
// A number shows its first kShownDigits significant digits, the places
// beyond them as zeros; from kWideLimit on its whole part is cut so.
constexpr double kWideLimit = 1e16;
constexpr int kShownDigits = 16;

// A number as decimal digits: value = 0.d1d2d3... x 10^(exp+1), that is the
// first digit has place value 10^exp.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exp = 0;
};

// A double carries about 16 significant decimal digits, and those 16 are
// what the dialect shows and rounds on (so 1.005 counts as 1.005, not as the
// double just below it); the places beyond them print as zeros.
Decimal toDecimal(double v) {
  Decimal d;
  d.negative = std::signbit(v);
  constexpr int significant = kShownDigits;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", significant - 1, std::fabs(v));  // "d.ddd...de+XX"
  d.digits += buf[0];
  d.digits.append(buf + 2, static_cast<size_t>(significant - 1));
  d.exp = std::atoi(buf + significant + 2);
  return d;
}

// The last of the 16 digits carries the double's binary error: 9.995 is
// stored as 9.99499999999999921..., whose 16 digits are 9.994999999999999.
// The first dropped digit is taken as the first 15 digits, rounded, give it,
// so such a value rounds up as the half-way number it stands for.
bool dropsHalfOrMore(const Decimal& d, size_t keep) {
  const std::string& g = d.digits;
  if (g[keep] >= '5') return true;
  constexpr size_t kExact = kShownDigits - 1;
  if (g[keep] != '4' || keep >= kExact || g.size() <= kExact || g[kExact] < '5') return false;
  for (size_t i = keep + 1; i < kExact; ++i)
    if (g[i] != '9') return false;
  return true;
}

// Keeps the digits of place value 10^-decimals and above, rounding half away
// from zero on the first dropped digit.
void roundDecimal(Decimal& d, int decimals) {
  long keep = static_cast<long>(d.exp) + decimals + 1;  // digits kept
  if (keep >= static_cast<long>(d.digits.size())) return;
  if (keep < 0) {
    d.digits = "0";
    return;
  }
  bool up = dropsHalfOrMore(d, static_cast<size_t>(keep));
  d.digits.resize(static_cast<size_t>(keep));
  if (!up) {
    if (d.digits.empty()) d.digits = "0";
    return;
  }
  long i = keep - 1;
  for (; i >= 0; --i) {
    char& c = d.digits[static_cast<size_t>(i)];
    if (c == '9') {
      c = '0';
    } else {
      ++c;
      break;
    }
  }
  if (i < 0) {  // carried out of the first digit (or nothing was kept)
    d.digits.insert(d.digits.begin(), '1');
    ++d.exp;
  }
}

bool isZero(const Decimal& d) { return d.digits.find_first_not_of('0') == std::string::npos; }

std::string decimalText(const Decimal& d, int decimals) {
  std::string out;
  if (!isZero(d) && d.negative) out += '-';
  if (d.exp < 0) {
    out += '0';
  } else {
    for (int i = 0; i <= d.exp; ++i)
      out += i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(i)] : '0';
  }
  if (decimals > 0) {
    out += '.';
    for (int k = 1; k <= decimals; ++k) {
      int i = d.exp + k;
      out += i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(i)] : '0';
    }
  }
  return out;
}

std::string integerText(int64_t v, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%" PRId64, v);
  std::string out(buf);
  if (decimals > 0) {
    out += '.';
    out.append(static_cast<size_t>(decimals), '0');
  }
  return out;
}

// A number of more than 16 integer digits: its first 16 digits, rounded as
// the dialect rounds them (on the value scaled down in double arithmetic),
// then zeros.
std::string wideNumberText(double v, int decimals) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", std::fabs(v));
  int extra = static_cast<int>(std::strlen(buf)) - kShownDigits;
  std::snprintf(buf, sizeof buf, "%.0f", std::round(std::fabs(v) / std::pow(10.0, extra)));
  std::string out = v < 0 ? "-" : "";
  out += buf;
  out.append(static_cast<size_t>(extra), '0');
  if (decimals > 0) out += '.' + std::string(static_cast<size_t>(decimals), '0');
  return out;
}

}  // namespace

double roundHalfAway(double v, int decimals) {
  if (!std::isfinite(v) || v == 0) return v;
  if (decimals > kMaxDecimals) return v;
  if (decimals < -400) return 0;
  if (std::fabs(v) >= kDecimalLimit && decimals >= 0) return v;
  Decimal d = toDecimal(v);
  roundDecimal(d, decimals);
  if (isZero(d)) return 0;
  std::string text = d.negative ? "-0." : "0.";
  text += d.digits;
  text += 'e';
  text += std::to_string(d.exp + 1);
  return std::strtod(text.c_str(), nullptr);
}

std::string numberText(double v, int decimals) {
  if (!std::isfinite(v)) return {};
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  if (std::fabs(v) >= kWideLimit) return wideNumberText(v, decimals);
  Decimal d = toDecimal(v);
  roundDecimal(d, decimals);
  return decimalText(d, decimals);
}

std::string numberText(const Item& n, int decimals) {
  if (!n.isNumeric()) return {};
  if (n.isInteger()) return integerText(n.asInt(), decimals < 0 ? 0 : std::min(decimals, kMaxDecimals));
  return numberText(n.asDouble(), decimals);
}

std::string strNumber(const Item& n, int width, int decimals) {
  if (!n.isNumeric()) return {};
  if (width == kOwnWidth) {
    width = n.width();
    if (decimals < 0) decimals = n.decimals();
  } else {
    if (width < 1) width = 10;
    if (decimals < 0) decimals = 0;
  }
  if (width > kMaxWidth) width = kMaxWidth;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  std::string text = numberText(n, decimals);
  if (text.empty() || static_cast<int>(text.size()) > width) return std::string(static_cast<size_t>(width), '*');
  text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

std::string plainNumber(const Item& n) {
  if (!n.isNumeric()) return {};
  std::string text = numberText(n, n.isInteger() ? 0 : n.decimals());
  if (text.empty()) {  // not a finite number
    text = strNumber(n);
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  }
  return text;
}

std::string displayNumber(const Item& n) {
  if (sets().fixed && n.isNumeric() && !n.isInteger()) {
    int own = n.decimals(), fixed = sets().decimals;
    int width = n.width() - (own > 0 ? own + 1 : 0) + (fixed > 0 ? fixed + 1 : 0);
    return strNumber(Item::number(n.asDouble(), width, fixed));
  }
  return strNumber(n);
}

std::string displayString(const Item& v) {
  switch (v.type()) {
    case Type::Nil: return "NIL";
    case Type::Logical: return v.asLogical() ? ".T." : ".F.";
    case Type::Numeric: return displayNumber(v);
    case Type::String: return v.asString();
    case Type::Date: return dtoc(v.asDate());
    case Type::Array: return "{...}";
    case Type::Hash: return "{=>}";
    case Type::Block: return "{||...}";
    case Type::Object: return "{...}";
    case Type::Symbol: return "@" + v.asSymbol()->name + "()";
    case Type::Pointer: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(v.asPointer()->value.ptr.get()));
      return buf;
    }
  }
  return {};
}

}  // namespace xb
