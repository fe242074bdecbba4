// The numeric functions of the dialect.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "runtime/core/sets.h"
#include "runtime/rtl/arg_error.h"
#include "runtime/rtl/basic_functions.h"
#include "runtime/rtl/format.h"

namespace xb {

namespace {

constexpr double kInt64Limit = 9.2e18;

// A computed double: SET DECIMALS decimals, as the dialect gives results of
// LOG, EXP, SQRT and the like.
Item computed(double v) { return Item::number(v, sets().decimals); }

// A whole number as an integer item when it fits, else a double without
// decimals.
Item whole(double v) {
  if (std::isfinite(v) && std::fabs(v) < kInt64Limit) return Item::integer(static_cast<int64_t>(v));
  return Item::number(v, 0);
}

// ROUND(n, decimals): half away from zero; negative decimals round to tens,
// hundreds, ...
Item fnRound(Args& a) {
  if (!a.isNumeric(0) || !a.isNumeric(1)) return argError(a, 1094);
  int64_t dec = a.intAt(1);
  int d = static_cast<int>(std::clamp<int64_t>(dec, -400, 64));
  double r = roundHalfAway(a.numAt(0), d);
  return d > 0 ? Item::number(r, d) : whole(r);
}

// INT(n): truncation toward zero.
Item fnInt(Args& a) {
  if (!a.isNumeric(0)) return argError(a, 1090);
  if (a[0].isInteger()) return Item::integer(a[0].asInt());
  return whole(std::trunc(a.numAt(0)));
}

Item fnAbs(Args& a) {
  if (!a.isNumeric(0)) return argError(a, 1089);
  const Item& v = a[0];
  if (v.isInteger()) {
    int64_t i = v.asInt();
    if (i >= 0) return v;
    if (i == std::numeric_limits<int64_t>::min()) return Item::number(-static_cast<double>(i), 0);
    return Item::integer(-i, v.width());
  }
  return Item::number(std::fabs(v.asDouble()), v.width(), v.decimals());
}

// MIN and MAX compare two numbers, two dates or two logicals and answer the
// chosen argument itself (a number keeps its width and decimals); the first
// when they are equal.
Item minMax(Args& a, bool wantMax, int subCode) {
  const Item& x = a[0];
  const Item& y = a[1];
  bool xGreater, yGreater;
  if (x.isNumeric() && y.isNumeric()) {
    xGreater = x.asDouble() > y.asDouble();
    yGreater = y.asDouble() > x.asDouble();
  } else if (x.isDate() && y.isDate()) {
    xGreater = x.asDate() > y.asDate();
    yGreater = y.asDate() > x.asDate();
  } else if (x.isLogical() && y.isLogical()) {
    xGreater = x.asLogical() && !y.asLogical();
    yGreater = y.asLogical() && !x.asLogical();
  } else {
    return argError(a, subCode);
  }
  return wantMax ? (yGreater ? y : x) : (xGreater ? y : x);
}

Item fnMin(Args& a) { return minMax(a, false, 1092); }
Item fnMax(Args& a) { return minMax(a, true, 1093); }

// LOG of 0 or a negative number is a numeric overflow, shown as asterisks.
Item fnLog(Args& a) {
  if (!a.isNumeric(0)) return argError(a, 1095);
  double v = a.numAt(0);
  return computed(v > 0 ? std::log(v) : -HUGE_VAL);
}

// EXP beyond the doubles' range is 0, as the dialect's math error handler
// answers it.
Item fnExp(Args& a) {
  if (!a.isNumeric(0)) return argError(a, 1096);
  double r = std::exp(a.numAt(0));
  return computed(std::isinf(r) ? 0.0 : r);
}

// SQRT of a negative number is 0.
Item fnSqrt(Args& a) {
  if (!a.isNumeric(0)) return argError(a, 1097);
  double v = a.numAt(0);
  return computed(v > 0 ? std::sqrt(v) : 0.0);
}

// MOD(x, y): the remainder takes the sign of the divisor (MOD(-3, 2) is 1,
// MOD(3, -2) is -1), unlike the % operator, always with SET DECIMALS
// decimals. Its errors are those of the % operator.
Item fnMod(Args& a) {
  if (!a.isNumeric(0) || !a.isNumeric(1)) return errorSubst(EG_ARG, 1085, "%", a.all());
  double n = a.numAt(0), d = a.numAt(1);
  if (d == 0) return errorSubst(EG_ZERODIV, 1341, "%", a.all());
  double r = std::fmod(n, d);
  if (r != 0 && ((r < 0) != (d < 0))) r += d;
  return computed(r);
}

std::mt19937_64& generator() {
  static std::mt19937_64 g(std::random_device{}() ^
                           static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return g;
}

// HB_RANDOM(): 0 <= r < 1; HB_RANDOM(max): 0 <= r < max;
// HB_RANDOM(min, max): min <= r < max.
Item fnHbRandom(Args& a) {
  double lo = 0, hi = 1;
  if (a.isNumeric(0) && a.isNumeric(1)) {
    lo = a.numAt(0);
    hi = a.numAt(1);
  } else if (a.isNumeric(0)) {
    hi = a.numAt(0);
  }
  if (lo > hi) std::swap(lo, hi);
  double u = std::uniform_real_distribution<double>(0.0, 1.0)(generator());
  return computed(lo + u * (hi - lo));
}

// HB_RANDOMINT(): 0 or 1; HB_RANDOMINT(n): 1 to n; HB_RANDOMINT(a, b): a to
// b, both included.
Item fnHbRandomInt(Args& a) {
  int64_t lo = 0, hi = 1;
  if (a.isNumeric(0) && a.isNumeric(1)) {
    lo = a.intAt(0);
    hi = a.intAt(1);
  } else if (a.isNumeric(0)) {
    lo = 1;
    hi = a.intAt(0);
  }
  if (lo > hi) std::swap(lo, hi);
  return Item::integer(std::uniform_int_distribution<int64_t>(lo, hi)(generator()));
}

}  // namespace

void registerNumberFunctions() {
  static const FuncDef kFunctions[] = {
      {"ROUND", fnRound},         {"INT", fnInt},   {"ABS", fnAbs},   {"MIN", fnMin},
      {"MAX", fnMax},             {"LOG", fnLog},   {"EXP", fnExp},   {"SQRT", fnSqrt},
      {"MOD", fnMod},             {"HB_RANDOM", fnHbRandom},          {"HB_RANDOMINT", fnHbRandomInt},
  };
  Registry::global().add(kFunctions);
}

}  // namespace xb
