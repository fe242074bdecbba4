// FixedDecimals answers what writing a number with printf's "%.*f" and
// reading it back with strtod gives, without doing it: each answer is
// checked here against doing it, for numbers of every kind and every count
// of decimals a field has.
#include "procs/fixed_decimals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace lexmere::procs::test {
namespace {

constexpr int kMostFieldDecimals = 30;

bool printf_keeps(double d, int decimals) {
  char text[400], value[32], back[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, d);
  std::snprintf(value, sizeof value, "%.15g", d);
  std::snprintf(back, sizeof back, "%.15g", std::strtod(text, nullptr));
  return std::strcmp(value, back) == 0;
}

int printf_needed(double d) {
  char text[400];
  for (int decimals = 0; decimals < 15; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, d);
    if (std::strtod(text, nullptr) == d) return decimals;
  }
  return 15;
}

int printf_width(double d, int decimals) {
  char text[400];
  return std::snprintf(text, sizeof text, "%.*f", decimals, d);
}

int printf_whole_width(double d) {
  char text[400];
  return std::snprintf(text, sizeof text, "%.0f", std::trunc(std::fabs(d))) + (d < 0 ? 1 : 0);
}

// Numbers whose answers lie on an edge: nothing kept at 15 decimals, ties
// of rounding, 15 and 17 significant digits, powers of two and powers of
// ten with their neighbours, whole numbers past 2^53 and 2^64, the ends of
// the double's range.
std::vector<double> edge_numbers() {
  std::vector<double> numbers = {
      0.0, -0.0, 1e-20, -1e-20, 5e-16, 4e-16, 1e-15, 0.5, 0.25, 0.125, 1.5, 2.5, 0.05, 2.675, 9.995, 0.995, 4.35,
      -123.45, 0.1, 0.2, 0.30000000000000004, 1.0 / 3, 2.0 / 3, 123456789012345.6, 1.2345678901234567,
      999999.9999999999, 1e15 + 0.3, 99999999999999.99, 0.000123456789012345, 1e22, 1e23, 9007199254740993.0,
      0x1p53, 0x1p53 + 2, 0x1p63, 0x1p64, 0x1p64 + 4096, 1.8446744073709552e19, 1e25, 1e300, DBL_MAX,
      DBL_MIN, DBL_TRUE_MIN, 0x1p-30, 0x1p-50, 0x1p-60};
  for (int k = -80; k <= 80; ++k) {
    const double p = std::ldexp(1.0, k);
    numbers.insert(numbers.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)});
  }
  for (int k = -20; k <= 25; ++k) {
    const double p = std::pow(10.0, k);
    numbers.insert(numbers.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)});
  }
  const size_t count = numbers.size();
  for (size_t i = 0; i < count; ++i) numbers.push_back(-numbers[i]);
  // Every power of two: some (2^-24 with 23 decimals) are read back as
  // their lower neighbour from a decimal their shortest form allows.
  for (int k = -1074; k <= 1023; ++k)
    if (k < -80 || k > 80) numbers.push_back(std::ldexp(1.0, k));
  return numbers;
}

// Numbers of the kinds tables hold: decimals of up to 17 digits typed in,
// results of arithmetic, and any double at all.
std::vector<double> random_numbers() {
  std::mt19937_64 random(20260214);
  std::vector<double> numbers;
  const double tens[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
  for (int i = 0; i < 3000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    const int places = static_cast<int>(random() % 18);
    const auto mantissa = static_cast<double>(random() % static_cast<uint64_t>(tens[digits]));
    numbers.push_back((random() & 1 ? -1 : 1) * mantissa / tens[places]);
  }
  for (int i = 0; i < 1500; ++i) {
    const auto a = static_cast<double>(random() % 100000), b = static_cast<double>(1 + random() % 9999);
    numbers.push_back(a / b);
  }
  for (int i = 0; i < 1500; ++i) {
    double d;
    do d = std::bit_cast<double>(random());
    while (!std::isfinite(d));
    numbers.push_back(d);
  }
  return numbers;
}

void expect_as_printf(double d) {
  const FixedDecimals fixed(d);
  EXPECT_EQ(fixed.needed(), printf_needed(d)) << d;
  EXPECT_EQ(fixed.whole_width(), printf_whole_width(d)) << d;
  for (int decimals = 0; decimals <= kMostFieldDecimals; ++decimals) {
    EXPECT_EQ(fixed.keeps(decimals), printf_keeps(d, decimals)) << d << " with " << decimals;
    EXPECT_EQ(fixed.width(decimals), printf_width(d, decimals)) << d << " with " << decimals;
  }
}

TEST(FixedDecimals, EdgesAnswerAsPrintf) {
  for (const double d : edge_numbers()) expect_as_printf(d);
}

TEST(FixedDecimals, RandomNumbersAnswerAsPrintf) {
  for (const double d : random_numbers()) expect_as_printf(d);
}

}  // namespace
}  // namespace lexmere::procs::test
