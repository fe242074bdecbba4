// The numeric functions through the registry: rounding of .5 cases,
// negative numbers and decimals, the widths of results, MOD's sign rule.
#include <gtest/gtest.h>

#include <cmath>

#include "call_function.h"
#include "runtime/core/sets.h"
#include "runtime/rtl/format.h"

namespace xb::test {
namespace {

// A result as STR() shows it, which checks value, width and decimals at once.
std::string shown(const char* fn, std::vector<Item> args) {
  ensureRegistered();
  return strNumber(callByName(fn, args));
}

// Each case gives the STR() text of the result. The integer part takes ten columns, and any
// decimals add a point and their digits: ROUND(2.5, 0) shows as "         3" and ROUND(2.675, 2)
// as "         2.68". Halves round away from zero for both signs, even where the stored double
// lies just below the half, as it does for 2.675 and 1.005.
TEST(NumberFunctions, ResultsAsStrShowsThem) {
  // MOD gives its result the divisor's sign. For MOD(-3, 2) the truncated remainder is -1, whose
  // sign differs from 2's, so 2 is added to give 1. A zero remainder, as in MOD(6, -3), stays 0.
  struct Case {
    const char* fn;
    std::vector<Item> args;
    const char* expected;
  } cases[] = {
      {"ROUND", {D(2.5, 1), N(0)}, "         3"},
      {"ROUND", {D(-2.5, 1), N(0)}, "        -3"},
      {"ROUND", {D(2.675, 3), N(2)}, "         2.68"},
      {"ROUND", {D(-2.675, 3), N(2)}, "        -2.68"},
      {"ROUND", {D(1.005, 3), N(2)}, "         1.01"},
      {"ROUND", {D(1234.5, 1), N(-2)}, "      1200"},
      {"ROUND", {N(1250), N(-2)}, "      1300"},
      {"ROUND", {N(-1250), N(-2)}, "     -1300"},
      {"ROUND", {N(5), N(2)}, "         5.00"},
      {"ROUND", {D(0.049, 3), N(1)}, "         0.0"},
      {"INT", {D(2.9, 1)}, "         2"},
      {"INT", {D(-2.9, 1)}, "        -2"},  // truncation, not floor
      {"INT", {D(-0.5, 1)}, "         0"},
      {"INT", {N(7)}, "         7"},
      {"ABS", {N(-7)}, "         7"},
      {"ABS", {D(-2.25, 2)}, "         2.25"},
      {"ABS", {Item::number(-3.5, 6, 1)}, "   3.5"},  // keeps the item's width
      {"MOD", {N(7), N(3)}, "         1.00"},  // SET DECIMALS decimals
      {"MOD", {N(-3), N(2)}, "         1.00"},  // the divisor's sign
      {"MOD", {N(3), N(-2)}, "        -1.00"},
      {"MOD", {N(-3), N(-2)}, "        -1.00"},
      {"MOD", {N(6), N(-3)}, "         0.00"},
      {"MOD", {D(-5.5, 1), N(2)}, "         0.50"},
      {"MAX", {N(3), D(3.5, 1)}, "         3.5"},
      {"MIN", {N(3), D(3.5, 1)}, "         3"},
      {"MAX", {Item::number(2, 5, 1), Item::number(1, 8, 3)}, "  2.0"},  // the chosen item itself
      {"SQRT", {N(16)}, "         4.00"},
      {"SQRT", {N(-4)}, "         0.00"},
      {"EXP", {N(0)}, "         1.00"},
      {"EXP", {N(1000)}, "         0.00"},  // beyond the doubles: 0
      {"LOG", {D(2.718281828459045, 15)}, "         1.00"},
  };
  for (const Case& c : cases) {
    std::string where = c.fn;
    for (const Item& a : c.args) where += " " + std::to_string(a.asDouble());
    EXPECT_EQ(shown(c.fn, c.args), c.expected) << where;
  }
}

// STR() cannot show LOG(0) or LOG(-1) as a number, so it fills the field with asterisks. An empty
// string would also pass the all-asterisk check, so the first result must be non-empty too.
TEST(NumberFunctions, LogOfZeroIsANumericOverflow) {
  std::string s = strNumber(call("LOG", {N(0)}));
  EXPECT_FALSE(s.empty());
  EXPECT_EQ(s.find_first_not_of('*'), std::string::npos) << s;
  s = strNumber(call("LOG", {N(-1)}));
  EXPECT_EQ(s.find_first_not_of('*'), std::string::npos) << s;
}

// Dates compare by their day numbers, and .T. counts as greater than .F.
TEST(NumberFunctions, MinMaxOfDatesAndLogicals) {
  Item d1 = Item::date(2451545), d2 = Item::date(2451546);
  EXPECT_EQ(call("MAX", {d1, d2}).asDate(), 2451546);
  EXPECT_EQ(call("MIN", {d1, d2}).asDate(), 2451545);
  EXPECT_TRUE(call("MAX", {Item::logical(false), Item::logical(true)}).asLogical());
  EXPECT_FALSE(call("MIN", {Item::logical(false), Item::logical(true)}).asLogical());
}

// The results are random, so each range is checked over 2000 draws, and ASSERT stops the test at
// the first value outside its range. HB_RANDOM excludes its upper bound, while HB_RANDOMINT
// includes both ends: 1 to n for one argument, and 0 or 1 with none.
TEST(NumberFunctions, RandomStaysInItsRange) {
  for (int i = 0; i < 2000; ++i) {
    double r = call("HB_RANDOM").asDouble();
    ASSERT_TRUE(r >= 0 && r < 1) << r;
    r = call("HB_RANDOM", {N(5), N(10)}).asDouble();
    ASSERT_TRUE(r >= 5 && r < 10) << r;
    int64_t k = call("HB_RANDOMINT", {N(3)}).asInt();
    ASSERT_TRUE(k >= 1 && k <= 3) << k;
    k = call("HB_RANDOMINT", {N(-2), N(2)}).asInt();
    ASSERT_TRUE(k >= -2 && k <= 2) << k;
    k = call("HB_RANDOMINT").asInt();
    ASSERT_TRUE(k == 0 || k == 1) << k;
  }
  EXPECT_TRUE(call("HB_RANDOMINT", {N(5)}).isInteger());
}

// Each wrong argument type raises EG_ARG with the subcode that belongs to the function.
TEST(NumberFunctions, ArgumentErrors) {
  struct Case {
    const char* fn;
    std::initializer_list<Item> args;
    int subCode;
  } cases[] = {
      {"ROUND", {D(1.5, 1)}, 1094}, {"ROUND", {S("1"), N(0)}, 1094},
      {"INT", {S("1")}, 1090},      {"ABS", {Item()}, 1089},
      {"MIN", {N(1), S("a")}, 1092}, {"MAX", {N(1), Item::date(1)}, 1093},
      {"LOG", {S("1")}, 1095},      {"EXP", {S("1")}, 1096},
      {"SQRT", {S("1")}, 1097},     {"MOD", {N(1), S("1")}, 1085},
  };
  for (const Case& c : cases) {
    Raised r = raised(c.fn, c.args);
    EXPECT_EQ(r.genCode, EG_ARG) << c.fn;
    EXPECT_EQ(r.subCode, c.subCode) << c.fn;
  }
  // MOD reports its errors as the % operator does; a zero divisor is one.
  Raised r = raised("MOD", {N(3), N(0)});
  // Unlike the type errors above, the zero divisor raises EG_ZERODIV rather than EG_ARG.
  EXPECT_EQ(r.genCode, EG_ZERODIV);
  EXPECT_EQ(r.subCode, 1341);
  EXPECT_EQ(r.operation, "%");
}

}  // namespace
}  // namespace xb::test
