// The string functions through the registry: positions out of range, NUL
// bytes, empty strings, and the argument errors with their subcodes.
#include <gtest/gtest.h>

#include "call_function.h"
#include "runtime/core/sets.h"

namespace xb::test {
namespace {

// One call and the exact string it must return.
struct StrCase {
  const char* fn;
  std::vector<Item> args;
  std::string expected;
};

// ASSERT_TRUE ends this helper at the first result that is not a string, which skips the remaining
// cases in the list. The failure message shows string arguments as they are and any other argument
// through asDouble, each in brackets.
void runStringCases(const std::vector<StrCase>& cases) {
  ensureRegistered();
  for (const StrCase& c : cases) {
    std::string where = c.fn;
    for (const Item& a : c.args) where += " [" + (a.isString() ? a.asString() : std::to_string(a.asDouble())) + "]";
    Item r = callByName(c.fn, c.args);
    ASSERT_TRUE(r.isString()) << where;
    EXPECT_EQ(r.asString(), c.expected) << where;
  }
}

// Five bytes with NULs at positions 2 and 4, so searches and slices can show they treat NUL as an
// ordinary byte.
const std::string kNul("a\0b\0c", 5);

TEST(StringFunctions, Extraction) {
  // Positions are 1-based. SUBSTR("abcde", -2) counts from the end to start at 4 and gives "de",
  // and SUBSTR(kNul, 2, 3) takes bytes 2 to 4, "\0b\0". A start past the end gives "", and a
  // length past the end stops at the last byte.
  runStringCases({
      {"SUBSTR", {S("abcde"), N(2), N(3)}, "bcd"},
      {"SUBSTR", {S("abcde"), N(0)}, "abcde"},       // 0 counts as 1
      {"SUBSTR", {S("abcde"), N(-2)}, "de"},         // from the end
      {"SUBSTR", {S("abcde"), N(-9), N(2)}, "ab"},   // before the start: from 1
      {"SUBSTR", {S("abcde"), N(6)}, ""},
      {"SUBSTR", {S("abcde"), N(4), N(99)}, "de"},
      {"SUBSTR", {S("abcde"), N(2), N(-1)}, ""},
      {"SUBSTR", {S(""), N(1), N(1)}, ""},
      {"SUBSTR", {S(kNul), N(2), N(3)}, std::string("\0b\0", 3)},
      {"SUBSTR", {S("abc"), D(2.9, 1), N(1)}, "b"},  // positions truncate
      {"LEFT", {S("abc"), N(2)}, "ab"},
      {"LEFT", {S("abc"), N(-1)}, ""},
      {"LEFT", {S("abc"), N(10)}, "abc"},
      {"RIGHT", {S("abc"), N(2)}, "bc"},
      {"RIGHT", {S("abc"), N(10)}, "abc"},
      {"RIGHT", {S("abc"), N(0)}, ""},
      {"RIGHT", {N(5), N(1)}, ""},  // the dialect's RIGHT does not complain
      {"RIGHT", {S(kNul), N(2)}, std::string("\0c", 2)},
  });
  // LEN counts NUL bytes, array elements and hash pairs alike.
  EXPECT_EQ(call("LEN", {S(kNul)}).asInt(), 5);
  EXPECT_EQ(call("LEN", {Item::array(3)}).asInt(), 3);
  Item h = Item::hash();
  h.asHash()->at(S("k")) = N(1);
  EXPECT_EQ(call("LEN", {h}).asInt(), 1);
}

// The positions are 1-based, and 0 means not found. HB_AT's third and fourth arguments bound the
// search: HB_AT("bc", "abcabc", 4, 5) finds nothing, because the match at 5 would need byte 6, but
// with an end of 6 it answers 5. HB_RAT("b", "abcabc", 1, 4) searches "abca" from the back and
// answers 2.
TEST(StringFunctions, Searching) {
  struct Case {
    const char* fn;
    std::vector<Item> args;
    int64_t expected;
  } cases[] = {
      {"AT", {S("b"), S("abcabc")}, 2},
      {"AT", {S(""), S("abc")}, 0},  // an empty needle is never found
      {"AT", {S("abcd"), S("abc")}, 0},
      {"AT", {S(std::string("\0c", 2)), S(kNul)}, 4},
      {"RAT", {S("b"), S("abcabc")}, 5},
      {"RAT", {S(""), S("abc")}, 0},
      {"RAT", {N(1), S("abc")}, 0},
      {"HB_AT", {S("b"), S("abcabc"), N(3)}, 5},
      {"HB_AT", {S("b"), S("abcabc"), N(3), N(4)}, 0},  // "ca"
      {"HB_AT", {S("bc"), S("abcabc"), N(4), N(5)}, 0}, // would cross the end
      {"HB_AT", {S("bc"), S("abcabc"), N(4), N(6)}, 5},
      {"HB_AT", {S("a"), S("abc"), N(-5)}, 0},         // a negative start finds nothing
      {"HB_AT", {S("a"), S("abc"), N(0)}, 1},
      {"HB_AT", {S("a"), S("abc"), N(99)}, 0},
      {"HB_RAT", {S("b"), S("abcabc"), N(1), N(4)}, 2},
      {"HB_RAT", {S("b"), S("abcabc"), N(3)}, 5},
      {"HB_RAT", {S("b"), S("abcabc"), N(3), N(4)}, 0},
  };
  // callByName is called directly here, so registration comes first, as in runStringCases.
  ensureRegistered();
  for (const Case& c : cases) EXPECT_EQ(callByName(c.fn, c.args).asInt(), c.expected) << c.fn;
}

TEST(StringFunctions, ReplacingAndBuilding) {
  // The fourth argument of STRTRAN is the first occurrence to replace and the fifth is how many to
  // replace. STRTRAN("a.b.c.d", ".", "!", 2) leaves the first "." and gives "a.b!c!d", and a count
  // of 1 stops after that one. A missing replacement deletes. STUFF(s, start, count, text) removes
  // count bytes at start and inserts text there, so STUFF("abcdef", 2, 3, "XY") drops "bcd" to
  // give "aXYef", and a start past the end appends. CHR works modulo 256, so 322 gives "B" and -1
  // gives byte 255.
  runStringCases({
      {"STRTRAN", {S("a.b.c"), S(".")}, "abc"},
      {"STRTRAN", {S("a.b.c"), S("."), S("--")}, "a--b--c"},
      {"STRTRAN", {S("a.b.c.d"), S("."), S("!"), N(2)}, "a.b!c!d"},
      {"STRTRAN", {S("a.b.c.d"), S("."), S("!"), N(2), N(1)}, "a.b!c.d"},
      {"STRTRAN", {S("a.b.c.d"), S("."), S("!"), Item(), N(0)}, ""},      // a count of 0: nothing left
      {"STRTRAN", {S("a.b.c.d"), S("."), S("!"), N(-1), N(1)}, "a.b.c.d"},  // a negative start: no change
      {"STRTRAN", {S("a.b.c.d"), S("."), S("!"), N(1), N(-1)}, "a!b!c!d"},  // a negative count: all
      {"STRTRAN", {S("aaa"), S("aa"), S("b")}, "ba"},  // no overlapping matches
      {"STRTRAN", {S("abc"), S(""), S("x")}, "abc"},
      {"STRTRAN", {S(kNul), S(std::string(1, '\0')), S("-")}, "a-b-c"},
      {"STUFF", {S("abcdef"), N(2), N(3), S("XY")}, "aXYef"},
      {"STUFF", {S("abc"), N(0), N(0), S("X")}, "Xabc"},
      {"STUFF", {S("abc"), N(9), N(2), S("X")}, "abcX"},
      {"STUFF", {S("abc"), N(2), N(99), S("")}, "a"},
      {"STUFF", {S("abc"), N(2), N(-4), S("X")}, "aX"},  // a negative count deletes to the end
      {"STUFF", {S("abc"), N(-1), N(1), S("X")}, "abcX"},  // a negative start appends
      {"STUFF", {S("abc"), N(INT64_MIN), N(INT64_MAX), S("X")}, "abcX"},
      {"STUFF", {S("abc"), N(2), N(1)}, ""},  // the text to insert is missing
      {"SUBSTR", {S("abc"), N(INT64_MIN), N(INT64_MIN)}, ""},
      {"SUBSTR", {S("abc"), D(-1e300, 0), D(1e300, 0)}, "abc"},
      {"UPPER", {S(std::string("ab\xe4z\0", 5))}, std::string("AB\xe4Z\0", 5)},  // ASCII letters only
      {"LOWER", {S("AbZ\xc4")}, "abz\xc4"},
      {"TRIM", {S("  a  ")}, "  a"},
      {"RTRIM", {S("a \t ")}, "a \t"},  // blanks only
      {"LTRIM", {S(" \t\r\na ")}, "a "},
      {"ALLTRIM", {S("  a b  ")}, "a b"},
      {"ALLTRIM", {S("   ")}, ""},
      {"PADR", {S("ab"), N(4)}, "ab  "},
      {"PADR", {S("abcdef"), N(3)}, "abc"},
      {"PADR", {S("ab"), N(4), S("*#")}, "ab**"},
      {"PADR", {S("ab"), N(-1)}, ""},
      {"PADL", {S("ab"), N(4)}, "  ab"},
      {"PADL", {S("abcdef"), N(3)}, "abc"},
      {"PADC", {S("ab"), N(5), S("-")}, "-ab--"},
      {"PADL", {N(42), N(4)}, "  42"},
      {"PADR", {D(1.5, 1), N(5)}, "1.5  "},
      {"PADR", {Item::date(0), N(10)}, "  /  /    "},
      {"PADR", {Item(), N(3)}, ""},  // NIL, logicals and arrays give no text at all
      {"PADL", {Item::logical(true), N(3), S("*")}, ""},
      {"HB_BPADR", {S(kNul), N(6)}, kNul + " "},
      {"SPACE", {N(3)}, "   "},
      {"SPACE", {N(-3)}, ""},
      {"REPLICATE", {S("ab"), N(3)}, "ababab"},
      {"REPLICATE", {S("ab"), N(0)}, ""},
      {"REPLICATE", {S(""), N(1000000000)}, ""},
      {"CHR", {N(65)}, "A"},
      {"CHR", {N(0)}, std::string(1, '\0')},
      {"CHR", {N(256 + 66)}, "B"},  // modulo 256
      {"CHR", {N(-1)}, "\xff"},
  });
  EXPECT_EQ(call("ASC", {S("\xff")}).asInt(), 255);  // bytes are unsigned
  // An empty string gives 0 rather than an error.
  EXPECT_EQ(call("ASC", {S("")}).asInt(), 0);
}

// Only the first character decides, so "a1" is alphabetic and "1a" is not. An empty string and
// bytes above 127 give .F.
TEST(StringFunctions, CharacterClasses) {
  struct Case {
    const char* fn;
    const char* s;
    bool expected;
  } cases[] = {
      {"ISALPHA", "a1", true}, {"ISALPHA", "1a", false}, {"ISALPHA", "", false}, {"ISALPHA", "\xe4", false},
      {"ISDIGIT", "7x", true}, {"ISDIGIT", "x7", false}, {"ISUPPER", "Ab", true}, {"ISUPPER", "aB", false},
      {"ISLOWER", "aB", true}, {"ISLOWER", "Ab", false},
  };
  for (const Case& c : cases) EXPECT_EQ(call(c.fn, {S(c.s)}).asLogical(), c.expected) << c.fn << " " << c.s;
  // A non-string argument answers .F. instead of raising an error.
  EXPECT_FALSE(call("ISDIGIT", {N(5)}).asLogical());
}

// Converts each element of the HB_ATOKENS result into a std::string so the tokens can be compared
// with a vector.
std::vector<std::string> tokens(std::initializer_list<Item> args) {
  Item r = call("HB_ATOKENS", args);
  std::vector<std::string> out;
  for (const Item& e : r.elements()) out.push_back(e.asString());
  return out;
}
using V = std::vector<std::string>;

// With the default blank delimiter, runs of blanks separate once and leading or trailing blanks
// give no tokens. An explicit delimiter keeps empty tokens, and a delimiter may be several bytes
// long. With .T. as the second argument, CR, LF and CRLF each end a token. With .T. as the third
// argument, quoted parts are not split. Adding a fourth .T. still protects the double-quoted part,
// but splits inside the single quotes.
TEST(StringFunctions, HbAtokens) {
  EXPECT_EQ(tokens({S("  a  b c ")}), (V{"a", "b", "c"}));  // blanks: runs separate once
  EXPECT_EQ(tokens({S("a,,b,"), S(",")}), (V{"a", "", "b", ""}));
  EXPECT_EQ(tokens({S("a::b"), S("::")}), (V{"a", "b"}));
  EXPECT_EQ(tokens({S("")}), V{""});  // one empty token
  EXPECT_EQ(tokens({S("a\r\nb\nc\rd"), Item::logical(true)}), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(tokens({S("x,\"a,b\",'c,d'"), S(","), Item::logical(true)}), (V{"x", "\"a,b\"", "'c,d'"}));
  EXPECT_EQ(tokens({S("x,\"a,b\",'c,d'"), S(","), Item::logical(true), Item::logical(true)}),
            (V{"x", "\"a,b\"", "'c", "d'"}));
  EXPECT_EQ(tokens({S(std::string("a\0b", 3)), S(std::string(1, '\0'))}), (V{"a", "b"}));
  EXPECT_EQ(tokens({S("a,\"b")}), (V{"a,\"b"}));  // no delimiter: one token
}

// Each case must raise EG_ARG carrying the dialect's subcode, the function's name as the
// operation, and the short description. ALLTRIM's subcode lies outside the range the others use.
TEST(StringFunctions, ArgumentErrorsCarryTheDialectsSubcodes) {
  struct Case {
    const char* fn;
    std::vector<Item> args;
    int subCode;
  } cases[] = {
      {"LEN", {N(5)}, 1111},          {"LEN", {Item()}, 1111},
      {"SUBSTR", {N(5), N(1)}, 1110}, {"SUBSTR", {S("a"), S("1")}, 1110},
      {"SUBSTR", {S("a"), N(1), S("x")}, 1110}, {"SUBSTR", {S("a"), N(1), Item()}, 1110},
      {"LEFT", {S("a")}, 1124},       {"AT", {S("a"), N(1)}, 1108},
      {"STRTRAN", {N(1), S("a")}, 1126},
      {"UPPER", {N(1)}, 1102},        {"LOWER", {Item()}, 1103},
      {"RTRIM", {N(1)}, 1100},        {"TRIM", {N(1)}, 1100},
      {"LTRIM", {N(1)}, 1101},        {"ALLTRIM", {N(1)}, 2022},
      {"SPACE", {S("3")}, 1105},      {"REPLICATE", {S("a"), S("3")}, 1106},
      {"CHR", {S("A")}, 1104},        {"ASC", {N(65)}, 1107},
  };
  ensureRegistered();
  for (const Case& c : cases) {
    std::vector<Item> args = c.args;
    // With no error block installed the error escapes as ErrorThrow. The scope is re-created for
    // each case, so it ends with that iteration.
    ErrorBlockScope none{Item()};
    try {
      callByName(c.fn, args);
      // This line runs only when the call returned normally instead of raising.
      ADD_FAILURE() << c.fn << " raised nothing";
    } catch (const ErrorThrow& e) {
      EXPECT_EQ(e.error()->genCode, EG_ARG) << c.fn;
      EXPECT_EQ(e.error()->subCode, c.subCode) << c.fn;
      // RTRIM reports itself under its other name.
      EXPECT_EQ(e.error()->operation, std::string(c.fn) == "RTRIM" ? "TRIM" : c.fn);
      EXPECT_EQ(e.error()->description, "Argument error");
    }
  }
}

TEST(StringFunctions, HandlerMaySubstituteTheResult) {
  // SUBSTR with a number as its first argument is an argument error. The handler's return value
  // then becomes the result of the call.
  ErrorBlockScope handler{fnBlock([](std::span<const Item>) { return S("substitute"); })};
  EXPECT_EQ(call("SUBSTR", {N(1), N(1)}).asString(), "substitute");
}

TEST(StringFunctions, HugeResultsRaiseStringOverflow) {
  // The requested sizes, 10^12 blanks, "ab" repeated 2^40 times and a pad to 10^18 bytes, each
  // raise EG_STROVERFLOW instead of returning a string.
  Raised r = raised("SPACE", {D(1e12, 0)});
  EXPECT_EQ(r.genCode, EG_STROVERFLOW);
  r = raised("REPLICATE", {S("ab"), N(int64_t{1} << 40)});
  EXPECT_EQ(r.genCode, EG_STROVERFLOW);
  r = raised("PADR", {S("ab"), D(1e18, 0)});
  EXPECT_EQ(r.genCode, EG_STROVERFLOW);
}

}  // namespace
}  // namespace xb::test
