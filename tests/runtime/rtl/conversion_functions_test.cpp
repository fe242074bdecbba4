// STR, VAL, STRZERO, TRANSFORM, HB_NTOS, HB_STRFORMAT, HB_VALTOEXP and the
// binary integer forms through the registry.
#include <gtest/gtest.h>

#include "call_function.h"
#include "runtime/core/macro.h"
#include "runtime/core/sets.h"
#include "runtime/rtl/dates.h"
#include "runtime/rtl/format.h"

namespace xb::test {
namespace {

// Copies the global settings when constructed and restores them in its destructor, so a test that
// changes them leaves later tests unaffected.
struct SetsGuard {
  Sets saved = sets();
  ~SetsGuard() { sets() = saved; }
};

// Describes one call: the function name, its arguments and the exact string it must return.
struct Case {
  const char* fn;
  std::vector<Item> args;
  std::string expected;
};

// Calls each case through callByName and labels any failure with the function and the display form
// of every argument. A non-string result fails the ASSERT and stops the rest of the list.
void run(const std::vector<Case>& cases) {
  ensureRegistered();
  for (const Case& c : cases) {
    std::string where = c.fn;
    for (const Item& a : c.args) where += " [" + displayString(a) + "]";
    Item r = callByName(c.fn, c.args);
    ASSERT_TRUE(r.isString()) << where;
    EXPECT_EQ(r.asString(), c.expected) << where;
  }
}

TEST(ConversionFunctions, StrStrzeroNtos) {
  // STR pads to a width of 10 by default and rounds to the decimals asked, so 1.5 in width 3 gives
  // "  2". A value that does not fit, such as -1.5 in width 3 with one decimal, fills the width
  // with stars. HB_NTOS drops the padding, and a non-number gives an empty string.
  run({
      {"STR", {N(5)}, "         5"},
      {"STR", {D(1.0 / 3, 2)}, "         0.33"},
      {"STR", {D(1.5, 1), N(3)}, "  2"},
      {"STR", {D(-1.5, 1), N(4), N(1)}, "-1.5"},
      {"STR", {D(-1.5, 1), N(3), N(1)}, "***"},
      {"STR", {N(123), N(2)}, "**"},
      {"STRZERO", {N(5), N(4)}, "0005"},
      {"STRZERO", {N(-5), N(4)}, "-005"},
      {"STRZERO", {D(1.5, 1), N(6), N(2)}, "001.50"},
      {"STRZERO", {N(12345), N(3)}, "***"},
      {"STRZERO", {N(5)}, "0000000005"},
      {"HB_NTOS", {N(-42)}, "-42"},
      {"HB_NTOS", {D(2.5, 2)}, "2.50"},
      {"HB_NTOS", {S("x")}, ""},
  });
}

TEST(ConversionFunctions, ValKeepsTheTextsDecimals) {
  struct VCase {
    const char* text;
    double value;
    const char* str;  // STR() of the result
  } cases[] = {
      {"12.50", 12.5, "12.50"},
      {"  -7", -7, "  -7"},
      {"+3", 3, " 3"},
      {"12abc", 12, "   12"},
      {"abc", 0, "  0"},
      {"", 0, "         0"},
      {".5", 0.5, "0.5"},
      {"1.2.3", 1.2, "1.200"},
      {"1e3", 1, "  1"},
      {"12345678901", 12345678901.0, "         12345678901"},
      {"3\0" "4", 3, "  3"},
  };
  for (const VCase& c : cases) {
    // strlen stops at the embedded NUL of "3\0" "4". For the text that starts with '3', two more
    // bytes are added so that all 3 bytes ('3', NUL, '4') reach VAL, and the expected 3 shows that
    // VAL stops at the NUL.
    Item r = call("VAL", {S(std::string_view(c.text, std::char_traits<char>::length(c.text) + (c.text[0] == '3' ? 2 : 0)))});
    EXPECT_DOUBLE_EQ(r.asDouble(), c.value) << c.text;
    // strNumber shows the width and decimals that VAL stored. For example, "1.2.3" yields 1.2 but
    // displays as "1.200", and the empty text falls back to width 10.
    EXPECT_EQ(strNumber(r), c.str) << c.text;
  }
  // A text without a decimal point yields the integer kind.
  EXPECT_TRUE(call("VAL", {S("42")}).isInteger());
}

TEST(ConversionFunctions, TransformPictures) {
  // Puts the settings back when the test ends, whatever the calls below change.
  SetsGuard g;
  Item leap = Item::date(julianFromYmd(2024, 2, 29));
  // Numeric pictures right-align the digits, round to the picture's decimals and fill with stars
  // on overflow. Both 12345 and -1234 in "9999" give "****", because the minus sign needs a place
  // too. @E swaps comma and point, and an empty picture gives STR's width of 10.
  run({
      {"TRANSFORM", {S("abc"), S("@!")}, "ABC"},
      {"TRANSFORM", {S("abcdef"), S("@R XX-XX")}, "ab-cd"},
      {"TRANSFORM", {S("abcdef"), S("XX-XX")}, "ab-de"},  // without @R the dash stands in for "c"
      {"TRANSFORM", {S("ab"), S("!!XX")}, "AB"},  // no places past the text
      {"TRANSFORM", {S("5551234"), S("@R 999-9999")}, "555-1234"},
      {"TRANSFORM", {S("abc"), S("")}, "abc"},
      {"TRANSFORM", {N(1234), S("9999")}, "1234"},
      {"TRANSFORM", {N(12), S("9999")}, "  12"},
      {"TRANSFORM", {N(-12), S("9999")}, " -12"},
      {"TRANSFORM", {N(12345), S("9999")}, "****"},
      {"TRANSFORM", {N(-1234), S("9999")}, "****"},  // no place for the sign
      {"TRANSFORM", {D(1234.567, 3), S("9,999.99")}, "1,234.57"},
      {"TRANSFORM", {D(12.5, 1), S("9,999.99")}, "   12.50"},
      {"TRANSFORM", {D(0.5, 1), S("999.99")}, "  0.50"},
      {"TRANSFORM", {D(2.5, 1), S("###")}, "  3"},
      {"TRANSFORM", {D(1234567.891, 3), S("@E 9,999,999.99")}, "1.234.567,89"},
      {"TRANSFORM", {N(0), S("@Z 9999")}, "    "},
      {"TRANSFORM", {N(42), S("@B 9999")}, "42  "},
      {"TRANSFORM", {N(42), S("@L 9999")}, "0042"},
      {"TRANSFORM", {N(-42), S("@L 9999")}, "-042"},
      {"TRANSFORM", {N(-42), S("@( 9999")}, "( 42)"},
      {"TRANSFORM", {N(-42), S("@) 9999")}, " (42)"},
      {"TRANSFORM", {N(-42), S("@X 999")}, " 42 DB"},
      {"TRANSFORM", {N(42), S("@C 999")}, " 42 CR"},
      {"TRANSFORM", {N(42), S("$$$$")}, "$$42"},
      {"TRANSFORM", {N(42), S("**,999")}, "*** 42"},  // "*" fills only its own places
      {"TRANSFORM", {N(42), S("")}, "        42"},
      {"TRANSFORM", {N(0), S("@Z")}, "          "},
      {"TRANSFORM", {N(42), S("@B")}, "42        "},
      {"TRANSFORM", {leap, S("")}, "02/29/24"},
      {"TRANSFORM", {leap, S("@E")}, "29/02/24"},
      {"TRANSFORM", {Item::logical(true), S("")}, "T"},
      {"TRANSFORM", {Item::logical(false), S("Y")}, "N"},
  });
  // A picture that is not a string, or an array as the value, raises subcode 1122.
  EXPECT_EQ(raised("TRANSFORM", {S("a"), N(1)}).subCode, 1122);
  EXPECT_EQ(raised("TRANSFORM", {Item::array(1), S("")}).subCode, 1122);
}

TEST(ConversionFunctions, HbStrFormat) {
  // Conversions follow printf with some extras. %n$ picks an argument by position, and %s prints
  // only strings, giving empty text for other kinds. Missing arguments print as 0 or empty, an
  // unknown conversion is copied as it stands, and an embedded NUL is kept. A huge width is
  // capped, so 1 comes out in 255 characters.
  run({
      {"HB_STRFORMAT", {S("Checking line %d of %d"), N(3), N(10)}, "Checking line 3 of 10"},
      {"HB_STRFORMAT", {S("[%5d][%-5d][%05d]"), N(42), N(42), N(-42)}, "[   42][42   ][-0042]"},
      {"HB_STRFORMAT", {S("%2$s, %1$s: %2$s"), S("a"), S("b")}, "b, a: b"},  // by position
      {"HB_STRFORMAT", {S("%1$5.1f|%3$s|"), D(2.25, 2), S("x")}, "  2.3||"},
      {"HB_STRFORMAT", {S("%.2f|%f"), D(2.675, 3), D(1.5, 1)}, "2.68|1.500000"},
      {"HB_STRFORMAT", {S("%+d % d"), N(5), N(5)}, "+5  5"},
      {"HB_STRFORMAT", {S("%x %X"), N(255), N(255)}, "ff FF"},
      {"HB_STRFORMAT", {S("%s|%s|%s|%s"), S("a"), N(7), Item::logical(true), Item()}, "a|||"},  // strings only
      {"HB_STRFORMAT", {S("%.2s|%4s|%-4s|"), S("abcdef"), S("ab"), S("ab")}, "ab|  ab|ab  |"},
      {"HB_STRFORMAT", {S("100%% %d"), N(1)}, "100% 1"},
      {"HB_STRFORMAT", {S("%d %s")}, "0 "},  // missing arguments
      {"HB_STRFORMAT", {S("%q %")}, "%q %"},  // no conversion: copied
      {"HB_STRFORMAT", {S(std::string("a\0%s", 4)), S("b")}, std::string("a\0b", 3)},
      {"HB_STRFORMAT", {S("%999999999d"), N(1)}, std::string(254, ' ') + "1"},  // width capped
  });
}

TEST(ConversionFunctions, HbValToExp) {
  // The cyclic array holds itself as its only element, so HB_VALTOEXP has to stop at the repeat
  // and print {...}.
  Item arr = makeArray({N(1), S("a"), Item(), makeArray({})});
  Item h = Item::hash();
  h.asHash()->at(S("k")) = Item::logical(false);
  h.asHash()->at(N(2)) = D(1.5, 1);
  Item cyclic = Item::array(1);
  cyclic.elements()[0] = cyclic;
  // A string takes the first delimiter it does not contain: double quote, then single quote, then
  // brackets. When all three occur it falls back to the e"..." form with backslash escapes, where
  // NUL becomes \000 and newline becomes \n, but a tab is kept as it is.
  run({
      {"HB_VALTOEXP", {S("abc")}, "\"abc\""},
      {"HB_VALTOEXP", {S("say \"hi\"")}, "'say \"hi\"'"},
      {"HB_VALTOEXP", {S("\"it's\"")}, "[\"it's\"]"},
      {"HB_VALTOEXP", {S("\"it's]\"")}, "e\"\\\"it's]\\\"\""},
      {"HB_VALTOEXP", {S(std::string("a\0b\n\t", 5))}, "e\"a\\000b\\n\t\""},
      {"HB_VALTOEXP", {S("a\tb")}, "\"a\tb\""},
      {"HB_VALTOEXP", {S("")}, "\"\""},
      {"HB_VALTOEXP", {N(-3)}, "-3"},
      {"HB_VALTOEXP", {D(2.5, 2)}, "2.50"},
      {"HB_VALTOEXP", {Item::date(julianFromYmd(2024, 2, 29))}, "0d20240229"},
      {"HB_VALTOEXP", {Item::date(0)}, "0d00000000"},
      {"HB_VALTOEXP", {Item::logical(true)}, ".T."},
      {"HB_VALTOEXP", {Item()}, "NIL"},
      {"HB_VALTOEXP", {arr}, "{1, \"a\", NIL, {}}"},
      {"HB_VALTOEXP", {h}, "{\"k\"=>.F., 2=>1.5}"},
      {"HB_VALTOEXP", {Item::hash()}, "{=>}"},
      {"HB_VALTOEXP", {macro::eval("{|x| x + 1}")}, "{|| ... }"},
      {"HB_VALTOEXP", {cyclic}, "{{...}}"},
  });
  cyclic.elements()[0] = Item();  // breaks the cycle so the array is freed
}

TEST(ConversionFunctions, BinaryIntegers) {
  // Integers are written low byte first, so 0x12345678 becomes 78 56 34 12. I2BIN keeps only the
  // low 16 bits, so 65537 gives 1.
  run({
      {"L2BIN", {N(1)}, std::string("\1\0\0\0", 4)},
      {"L2BIN", {N(-1)}, "\xff\xff\xff\xff"},
      {"L2BIN", {N(0x12345678)}, "\x78\x56\x34\x12"},
      {"I2BIN", {N(-2)}, "\xfe\xff"},
      {"I2BIN", {N(65537)}, std::string("\1\0", 2)},  // wraps to 16 bits
      {"W2BIN", {N(65535)}, "\xff\xff"},
  });
  EXPECT_EQ(call("BIN2L", {S("\xff\xff\xff\xff")}).asInt(), -1);
  EXPECT_EQ(call("BIN2L", {S("\x78\x56\x34\x12")}).asInt(), 0x12345678);
  EXPECT_EQ(call("BIN2L", {S("\x01")}).asInt(), 1);  // short text: missing bytes are 0
  EXPECT_EQ(call("BIN2L", {S("")}).asInt(), 0);
  EXPECT_EQ(call("BIN2I", {S("\xfe\xff")}).asInt(), -2);
  // BIN2W reads the same two bytes as unsigned, so FE FF gives 65534 where BIN2I gives -2. A
  // non-string gives 0.
  EXPECT_EQ(call("BIN2W", {S("\xfe\xff")}).asInt(), 65534);
  EXPECT_EQ(call("BIN2W", {N(5)}).asInt(), 0);
}

TEST(ConversionFunctions, ArgumentErrors) {
  // STR rejects a non-numeric value, width or decimals with subcode 1099, while STRZERO with NIL
  // decimals raises 6003.
  EXPECT_EQ(raised("STR", {S("5")}).subCode, 1099);
  EXPECT_EQ(raised("STR", {N(5), S("3")}).subCode, 1099);
  // A width or decimals passed as NIL is no number either.
  EXPECT_EQ(raised("STR", {N(5), Item(), N(2)}).subCode, 1099);
  EXPECT_EQ(raised("STRZERO", {N(5), N(4), Item()}).subCode, 6003);
  EXPECT_EQ(raised("VAL", {N(5)}).subCode, 1098);
  EXPECT_EQ(raised("STRZERO", {S("5")}).genCode, EG_ARG);
}

}  // namespace
}  // namespace xb::test
