// The date and time functions through the registry.
#include <gtest/gtest.h>

#include "call_function.h"
#include "runtime/core/sets.h"
#include "runtime/rtl/dates.h"
#include "runtime/rtl/format.h"

namespace xb::test {
namespace {

// Copies the settings and puts them back on destruction, since the tests in this file change epoch
// and dateFormat.
struct SetsGuard {
  Sets saved = sets();
  ~SetsGuard() { sets() = saved; }
};

Item date(int y, int m, int d) { return Item::date(julianFromYmd(y, m, d)); }

TEST(DateFunctions, PartsNamesAndTheirWidths) {
  Item leap = date(2024, 2, 29);
  // strNumber shows the width each part comes back with: 3 for day and month, and 5 for the year.
  EXPECT_EQ(strNumber(call("DAY", {leap})), " 29");
  EXPECT_EQ(strNumber(call("MONTH", {leap})), "  2");
  EXPECT_EQ(strNumber(call("YEAR", {leap})), " 2024");
  EXPECT_EQ(call("DOW", {leap}).asInt(), 5);  // a Thursday
  EXPECT_EQ(call("CDOW", {leap}).asString(), "Thursday");
  EXPECT_EQ(call("CMONTH", {leap}).asString(), "February");
  Item empty = Item::date(0);
  // The empty date 0 has 0 for every part and empty names.
  EXPECT_EQ(call("DAY", {empty}).asInt(), 0);
  EXPECT_EQ(call("YEAR", {empty}).asInt(), 0);
  EXPECT_EQ(call("DOW", {empty}).asInt(), 0);
  EXPECT_EQ(call("CDOW", {empty}).asString(), "");
  EXPECT_EQ(call("CMONTH", {empty}).asString(), "");
}

TEST(DateFunctions, TextFormsFollowTheSettings) {
  SetsGuard g;
  EXPECT_EQ(call("DTOS", {date(1999, 12, 31)}).asString(), "19991231");
  // An empty date gives 8 blanks. A text that names no real day, such as 19990231, gives the empty
  // date 0.
  EXPECT_EQ(call("DTOS", {Item::date(0)}).asString(), "        ");
  EXPECT_EQ(call("STOD", {S("19991231")}).asDate(), julianFromYmd(1999, 12, 31));
  EXPECT_EQ(call("STOD", {S("19990231")}).asDate(), 0);
  EXPECT_TRUE(call("STOD", {}).isDate());
  EXPECT_EQ(call("DTOC", {date(2001, 2, 3)}).asString(), "02/03/01");
  // Raising the epoch to 1950 moves the two-digit year 01 from 1901 to 2001.
  EXPECT_EQ(call("CTOD", {S("02/03/01")}).asDate(), julianFromYmd(1901, 2, 3));  // SET EPOCH 1900
  sets().epoch = 1950;
  EXPECT_EQ(call("CTOD", {S("02/03/01")}).asDate(), julianFromYmd(2001, 2, 3));
  // dateFormat drives both DTOC and CTOD. CTOD answers 0 for a day that does not exist and for an
  // empty text.
  sets().dateFormat = "dd.mm.yyyy";
  EXPECT_EQ(call("DTOC", {date(2001, 2, 3)}).asString(), "03.02.2001");
  EXPECT_EQ(call("CTOD", {S("03.02.2001")}).asDate(), julianFromYmd(2001, 2, 3));
  EXPECT_EQ(call("CTOD", {S("31.02.2001")}).asDate(), 0);
  EXPECT_EQ(call("CTOD", {S("")}).asDate(), 0);
}

TEST(DateFunctions, ClockFunctions) {
  Item today = call("DATE");
  ASSERT_TRUE(today.isDate());
  // The clock is checked only for its shape: a year after 2000, hh:mm:ss, and a number of seconds
  // within one day.
  EXPECT_GT(ymdFromJulian(today.asDate()).year, 2000);
  std::string t = call("TIME").asString();
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[2], ':');
  EXPECT_EQ(t[5], ':');
  double s = call("SECONDS").asDouble();
  EXPECT_TRUE(s >= 0 && s < 86400);
  EXPECT_TRUE(call("HB_IDLESLEEP", {D(0.01, 2)}).isNil());
  EXPECT_TRUE(call("HB_IDLESLEEP", {N(-5)}).isNil());  // returns at once
}

TEST(DateFunctions, ArgumentErrors) {
  struct Case {
    const char* fn;
    std::initializer_list<Item> args;
    int subCode;
  } cases[] = {
      {"YEAR", {S("2024")}, 1112}, {"MONTH", {N(1)}, 1113}, {"DAY", {Item()}, 1114},
      {"DOW", {N(1)}, 1115},       {"CMONTH", {N(1)}, 1116}, {"CDOW", {N(1)}, 1117},
      {"DTOC", {S("x")}, 1118},    {"CTOD", {N(1)}, 1119},   {"DTOS", {S("x")}, 1120},
  };
  // Each of these functions raises EG_ARG with its own subcode for the wrong kind of argument.
  for (const Case& c : cases) {
    Raised r = raised(c.fn, c.args);
    EXPECT_EQ(r.genCode, EG_ARG) << c.fn;
    EXPECT_EQ(r.subCode, c.subCode) << c.fn;
  }
}

}  // namespace
}  // namespace xb::test
