// STR(), the `?` display form and the date helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/core/sets.h"
#include "runtime/rtl/format.h"

namespace xb {
namespace {

// Restores the SET state a test changes.
struct SetsGuard {
  Sets saved = sets();
  ~SetsGuard() { sets() = saved; }
};

TEST(StrNumber, ItemsOwnWidthAndDecimals) {
  SetsGuard g;
  EXPECT_EQ(strNumber(Item::integer(5)), "         5");
  EXPECT_EQ(strNumber(Item::integer(-5)), "        -5");
  EXPECT_EQ(strNumber(Item::number(1.5, 1)), "         1.5");  // 10 places, point, decimals
  EXPECT_EQ(strNumber(Item::number(1.0 / 3, 2)), "         0.33");
  EXPECT_EQ(strNumber(Item::integer(12345678901LL)), " 12345678901");
  EXPECT_EQ(strNumber(Item::integer(-12345678901LL)), "        -12345678901");
  EXPECT_EQ(strNumber(Item::number(123456789.5, 2)), " 123456789.50");
  EXPECT_EQ(strNumber(Item::number(1e15, 2)), "    1000000000000000.00");
  EXPECT_EQ(strNumber(Item::number(12.5, 6, 2)), " 12.50");  // an N(6,2) field value
  // A value too wide for its own width, an infinity or NaN: asterisks.
  EXPECT_EQ(strNumber(Item::number(123456.5, 6, 1)), "******");
  EXPECT_EQ(strNumber(Item::number(-INFINITY, 2)), std::string(23, '*'));
  EXPECT_EQ(strNumber(Item::number(NAN, 2)), std::string(13, '*'));
  // Beyond 16 digits the rest print as zeros.
  EXPECT_EQ(strNumber(Item::number(9223372036854775808.0, 2)), " 9223372036854776000.00");
  // SET FIXED changes what ? shows of a double, not STR().
  sets().fixed = true;
  sets().decimals = 3;
  EXPECT_EQ(strNumber(Item::number(1.5, 1)), "         1.5");
  EXPECT_EQ(displayString(Item::number(1.5, 1)), "         1.500");
  EXPECT_EQ(displayString(Item::number(12.5, 6, 2)), " 12.500");  // 3 integer places
  EXPECT_EQ(displayString(Item::integer(5)), "         5");
}

// What files and exports write: the digits with the item's own decimals,
// never asterisks for a finite value.
TEST(PlainNumber, DigitsWithTheItemsDecimals) {
  SetsGuard g;
  sets().fixed = true;  // changes what ? shows, not what is written
  EXPECT_EQ(plainNumber(Item::integer(-42)), "-42");
  EXPECT_EQ(plainNumber(Item::integer(12345678901LL)), "12345678901");
  EXPECT_EQ(plainNumber(Item::number(12.5, 8, 2)), "12.50");
  EXPECT_EQ(plainNumber(Item::number(1.0 / 3, 2)), "0.33");
  EXPECT_EQ(plainNumber(Item::number(-0.001, 2)), "0.00");
  EXPECT_EQ(plainNumber(Item::number(1234567.5, 4, 1)), "1234567.5");
  EXPECT_EQ(plainNumber(Item::number(1e21, 0)), "1000000000000000000000");
  EXPECT_EQ(plainNumber(Item::number(INFINITY, 2)), std::string(23, '*'));
  EXPECT_EQ(plainNumber(Item::string("5")), "");
}

TEST(StrNumber, GivenWidthAndDecimals) {
  struct Case {
    double v;
    int width, dec;
    const char* expected;
  } cases[] = {
      {1.5, 3, -1, "  2"},         // width alone: no decimals, rounded half away
      {2.5, 3, -1, "  3"},         // not banker's rounding
      {-2.5, 3, -1, " -3"},
      {2.675, 6, 2, "  2.68"},     // stored just below .675, still rounds up
      {1.005, 5, 2, " 1.01"},
      {-1.005, 6, 2, " -1.01"},
      {-0.001, 5, 2, " 0.00"},     // no negative zero
      {0.5, 1, 0, "1"},
      {99.95, 5, 1, "100.0"},      // carry into a new digit
      {99.95, 4, 1, "****"},       // too wide: asterisks of the width
      {12345, 4, -1, "****"},
      {-1, 1, 0, "*"},
      {5, 10, 2, "      5.00"},
      {5, 0, -1, "         5"},  // width below 1: 10 columns
      {5, -3, -1, "         5"},
      {12345678901.0, 0, -1, "**********"},
      {3.14159, 8, -2, "       3"},  // negative decimals count as none
      {1e20, 22, 0, " 100000000000000000000"},
  };
  for (const Case& c : cases) {
    bool whole = std::fabs(c.v) < 1e15 && c.v == std::trunc(c.v);
    Item n = whole ? Item::integer(static_cast<int64_t>(c.v)) : Item::number(c.v, 2);
    EXPECT_EQ(strNumber(n, c.width, c.dec), c.expected) << c.v << " " << c.width << " " << c.dec;
    if (c.width >= 1) {
      EXPECT_EQ(strNumber(Item::number(c.v, 2), c.width, c.dec), c.expected) << "as double " << c.v;
    }
  }
  EXPECT_EQ(strNumber(Item::number(1, 2), 100000000, 0).size(), 255u);  // clamped, not a huge allocation
  EXPECT_EQ(strNumber(Item::number(INFINITY, 2), 5, 0), "*****");
  EXPECT_EQ(strNumber(Item::string("5")), "");
}

TEST(RoundHalfAway, DecimalAndNegativePlaces) {
  EXPECT_DOUBLE_EQ(roundHalfAway(2.675, 2), 2.68);
  EXPECT_DOUBLE_EQ(roundHalfAway(-2.675, 2), -2.68);
  EXPECT_DOUBLE_EQ(roundHalfAway(0.5, 0), 1);
  EXPECT_DOUBLE_EQ(roundHalfAway(-0.5, 0), -1);
  EXPECT_DOUBLE_EQ(roundHalfAway(0.49999, 0), 0);
  EXPECT_DOUBLE_EQ(roundHalfAway(1250, -2), 1300);
  EXPECT_DOUBLE_EQ(roundHalfAway(-1249, -2), -1200);
  EXPECT_DOUBLE_EQ(roundHalfAway(49, -2), 0);
  EXPECT_DOUBLE_EQ(roundHalfAway(50, -2), 100);
  EXPECT_DOUBLE_EQ(roundHalfAway(1.23456789, 5), 1.23457);
}

TEST(DisplayString, EveryKind) {
  SetsGuard g;
  EXPECT_EQ(displayString(Item()), "NIL");
  EXPECT_EQ(displayString(Item::logical(true)), ".T.");
  EXPECT_EQ(displayString(Item::logical(false)), ".F.");
  EXPECT_EQ(displayString(Item::string(std::string("a\0b", 3))), std::string("a\0b", 3));
  EXPECT_EQ(displayString(Item::integer(42)), "        42");
  EXPECT_EQ(displayString(Item::date(julianFromYmd(2024, 2, 29))), "02/29/24");
  EXPECT_EQ(displayString(Item::date(0)), "  /  /  ");
  sets().dateFormat = "dd.mm.yyyy";
  EXPECT_EQ(displayString(Item::date(julianFromYmd(1999, 12, 31))), "31.12.1999");
  EXPECT_EQ(displayString(Item::date(0)), "  .  .    ");
  EXPECT_EQ(displayString(Item::array(2)), "{...}");
  EXPECT_EQ(displayString(Item::hash()), "{=>}");
  EXPECT_EQ(displayString(Item::symbol("QOUT")), "@QOUT()");
}

TEST(Dates, JulianRoundTripAndCalendarRules) {
  EXPECT_EQ(julianFromYmd(2000, 1, 1), 2451545);
  EXPECT_EQ(julianFromYmd(1, 1, 1), 1721426);
  for (long j = 1721426; j < 5373485; j += 997) {
    Ymd d = ymdFromJulian(j);
    ASSERT_EQ(julianFromYmd(d.year, d.month, d.day), j);
  }
  EXPECT_NE(julianFromYmd(2000, 2, 29), 0);  // divisible by 400
  EXPECT_EQ(julianFromYmd(1900, 2, 29), 0);  // divisible by 100 only
  EXPECT_NE(julianFromYmd(2024, 2, 29), 0);
  EXPECT_EQ(julianFromYmd(2023, 2, 29), 0);
  EXPECT_EQ(julianFromYmd(2023, 4, 31), 0);
  EXPECT_EQ(julianFromYmd(2023, 13, 1), 0);
  EXPECT_EQ(julianFromYmd(0, 1, 1), 0);
  EXPECT_EQ(julianFromYmd(10000, 1, 1), 0);
  EXPECT_EQ(ymdFromJulian(0).year, 0);
  EXPECT_EQ(dayOfWeek(julianFromYmd(2000, 1, 1)), 7);  // a Saturday
  EXPECT_EQ(dayOfWeek(julianFromYmd(2024, 3, 3)), 1);  // a Sunday
  EXPECT_EQ(dayOfWeek(0), 0);
}

TEST(Dates, DtosStod) {
  EXPECT_EQ(dtos(julianFromYmd(2024, 2, 29)), "20240229");
  EXPECT_EQ(dtos(julianFromYmd(5, 6, 7)), "00050607");
  EXPECT_EQ(dtos(0), "        ");
  EXPECT_EQ(julianFromDtos("20240229"), julianFromYmd(2024, 2, 29));
  EXPECT_EQ(julianFromDtos("20230229"), 0);
  EXPECT_EQ(julianFromDtos("        "), 0);
  EXPECT_EQ(julianFromDtos(""), 0);
  EXPECT_EQ(julianFromDtos("2024022"), 0);
  EXPECT_EQ(julianFromDtos(std::string("2024\0" "229", 8)), 0);
}

TEST(Dates, DtocCtodUnderPicturesAndEpoch) {
  long d = julianFromYmd(2024, 3, 5);
  EXPECT_EQ(dtoc(d, "mm/dd/yy"), "03/05/24");
  EXPECT_EQ(dtoc(d, "DD.MM.YYYY"), "05.03.2024");
  EXPECT_EQ(dtoc(d, "yyyy-mm-dd"), "2024-03-05");
  EXPECT_EQ(ctod("03/05/24", "mm/dd/yy", 1900), julianFromYmd(1924, 3, 5));
  EXPECT_EQ(ctod("03/05/24", "mm/dd/yy", 1950), julianFromYmd(2024, 3, 5));
  EXPECT_EQ(ctod("03/05/50", "mm/dd/yy", 1950), julianFromYmd(1950, 3, 5));
  EXPECT_EQ(ctod("03/05/49", "mm/dd/yy", 1950), julianFromYmd(2049, 3, 5));
  EXPECT_EQ(ctod("05.03.2024", "dd.mm.yyyy", 1900), d);
  EXPECT_EQ(ctod("2024-03-05", "yyyy-mm-dd", 1900), d);
  EXPECT_EQ(ctod("5/3/0024", "dd/mm/yyyy", 1900), julianFromYmd(24, 3, 5));  // four digits: no epoch
  EXPECT_EQ(ctod("  /  /  ", "mm/dd/yy", 1900), 0);
  EXPECT_EQ(ctod("", "mm/dd/yy", 1900), 0);
  EXPECT_EQ(ctod("02/30/24", "mm/dd/yy", 1900), 0);
  EXPECT_EQ(ctod("99999999999/1/1", "mm/dd/yy", 1900), 0);
  EXPECT_EQ(ctod("01/02/03", "xx", 1900), 0);  // a picture without d, m, y
}

}  // namespace
}  // namespace xb
