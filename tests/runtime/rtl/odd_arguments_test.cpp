// Every string, number, date and conversion function called with every
// combination of odd arguments (NIL, NaN, huge and negative numbers, NUL
// bytes, empty and blank strings, arrays, dates): each call answers or raises
// a dialect error, and none crashes or reads out of range (run under the
// sanitizer build to see the latter).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "call_function.h"

namespace xb::test {
namespace {

const char* const kFunctions[] = {
    "LEN",     "SUBSTR",  "LEFT",    "RIGHT",   "AT",         "HB_AT",       "RAT",      "HB_RAT",  "STRTRAN",
    "STUFF",   "UPPER",   "LOWER",   "TRIM",    "RTRIM",      "LTRIM",       "ALLTRIM",  "PADR",    "PADL",
    "PADC",    "HB_BPADR", "SPACE",  "REPLICATE", "CHR",      "ASC",         "ISALPHA",  "ISDIGIT", "ISUPPER",
    "ISLOWER", "HB_ATOKENS", "ROUND", "INT",    "ABS",        "MIN",         "MAX",      "LOG",     "EXP",
    "SQRT",    "MOD",     "HB_RANDOM", "HB_RANDOMINT", "DTOS", "STOD",       "DTOC",     "CTOD",    "DAY",
    "MONTH",   "YEAR",    "DOW",     "CDOW",    "CMONTH",     "STR",         "STRZERO",  "HB_NTOS", "VAL",
    "TRANSFORM", "HB_STRFORMAT", "HB_VALTOEXP", "BIN2L", "BIN2I", "BIN2W",   "L2BIN",    "I2BIN",   "W2BIN",
};

std::vector<Item> oddValues() {
  return {
      Item(),
      Item::integer(0),
      Item::integer(-1),
      Item::integer(3),
      Item::integer(std::numeric_limits<int64_t>::min()),
      Item::number(2.5, 1),
      Item::number(-1e300, 0),
      Item::number(std::numeric_limits<double>::quiet_NaN(), 2),
      Item::number(INFINITY, 2),
      Item::string(""),
      Item::string(std::string("\0%s\0", 4)),
      Item::string("@R 9,9.9X%d%f%x"),
      Item::string("  "),
      Item::date(0),
      Item::date(2451545),
      Item::logical(true),
      makeArray({Item::integer(1)}),
  };
}

TEST(OddArguments, NoFunctionCrashes) {
  ensureRegistered();
  // The handler substitutes NIL, so an argument error ends the call quietly.
  ErrorBlockScope handler{fnBlock([](std::span<const Item>) { return Item(); })};
  std::vector<Item> pool = oddValues();
  size_t calls = 0;
  for (const char* fn : kFunctions) {
    for (const Item& a : pool)
      for (const Item& b : pool)
        for (const Item& c : pool) {
          std::vector<Item> args{a, b, c};
          for (size_t n = 0; n <= 3; ++n) {
            callByName(fn, std::span<const Item>(args.data(), n));
            ++calls;
          }
        }
  }
  EXPECT_GT(calls, 0u);
}

}  // namespace
}  // namespace xb::test
