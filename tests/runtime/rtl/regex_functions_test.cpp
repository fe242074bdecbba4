/*
 * Tests the regex functions of the run-time library through call(), comparing results as the text
 * show() builds, so that a whole array of match and groups is checked in one EXPECT_EQ. The tests
 * cover HB_REGEX's groups and flags, the difference between whole-string and any-part matching,
 * splitting, and collecting every match. They also cover compiled patterns and the errors that bad
 * patterns raise. errorOf runs a call with no error block installed, so the raised error escapes
 * as ErrorThrow and its codes can be read.
 */
#include <gtest/gtest.h>

#include "native_calls.h"

namespace xb {
namespace {

using testing::call;
using testing::errorOf;
using testing::show;

// These short builders keep the argument lists of the calls readable.
Item S(const std::string& s) { return Item::string(s); }
Item N(int64_t v) { return Item::integer(v); }
Item L(bool b) { return Item::logical(b); }

TEST(RegexFunctions, RegexAnswersTheMatchAndItsGroups) {
  // The answer holds the whole match first, then each group in order.
  EXPECT_EQ(show(call("HB_REGEX", {S("(\\w+)@(\\w+)"), S("mail joe@host now")})), "{\"joe@host\", \"joe\", \"host\"}");
  // A group that takes no part gives "".
  EXPECT_EQ(show(call("HB_REGEX", {S("(a)|(b)"), S("b")})), "{\"b\", \"\", \"b\"}");
  EXPECT_EQ(show(call("HB_REGEX", {S("z+"), S("abc")})), "{}");
  // Case and multi-line flags.
  EXPECT_EQ(show(call("HB_REGEX", {S("ABC"), S("xabc")})), "{}");
  // With .F. as the third argument the match ignores case, so the default is case-sensitive, as
  // the {} just above shows.
  EXPECT_EQ(show(call("HB_REGEX", {S("ABC"), S("xabc"), L(false)})), "{\"abc\"}");
  EXPECT_FALSE(call("HB_REGEXHAS", {S("^b$"), S("a\nb\nc")}).asLogical());
  // With .T. as the fourth argument, ^ and $ also match at line feeds, so "b" alone on its line
  // matches.
  EXPECT_TRUE(call("HB_REGEXHAS", {S("^b$"), S("a\nb\nc"), L(true), L(true)}).asLogical());
  // Bytes, not UTF-8: "." takes a lone high byte of marked-up text, and NUL.
  EXPECT_EQ(show(call("HB_REGEX", {S("a(.)b"), S("xa\xE9" "b")})), "{\"a\xE9" "b\", \"\xE9\"}");
  // Giving the length 3 keeps the NUL inside the string.
  EXPECT_TRUE(call("HB_REGEXLIKE", {S("a.b"), S(std::string("a\0b", 3))}).asLogical());
}

// For "a|ab" on "ab", LIKE must cover the whole text and so takes "ab", while HAS is content with
// "a".
TEST(RegexFunctions, LikeMatchesTheWholeStringHasAnyPart) {
  struct Case {
    const char* pattern;
    const char* text;
    bool like;
    bool has;
  };
  const Case cases[] = {
      {"a|ab", "ab", true, true},  // the whole string, not the first alternative
      {"b", "abc", false, true},
      {"[0-9]+", "2024", true, true},
      {"[0-9]+", "x2024", false, true},
      {"q", "abc", false, false},
      {"", "", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call("HB_REGEXLIKE", {S(c.pattern), S(c.text)}).asLogical(), c.like) << c.pattern << " " << c.text;
    EXPECT_EQ(call("HB_REGEXHAS", {S(c.pattern), S(c.text)}).asLogical(), c.has) << c.pattern << " " << c.text;
    // With .T. as the fifth argument, HB_REGEXMATCH matches the whole string like HB_REGEXLIKE;
    // without it, it finds any part like HB_REGEXHAS.
    EXPECT_EQ(call("HB_REGEXMATCH", {S(c.pattern), S(c.text), L(true), L(false), L(true)}).asLogical(), c.like);
    EXPECT_EQ(call("HB_REGEXMATCH", {S(c.pattern), S(c.text)}).asLogical(), c.has);
  }
}

TEST(RegexFunctions, SplitAndAll) {
  // A trailing separator leaves a final empty element.
  EXPECT_EQ(show(call("HB_REGEXSPLIT", {S(",\\s*"), S("a, b,c,")})), "{\"a\", \"b\", \"c\", \"\"}");
  EXPECT_EQ(show(call("HB_REGEXSPLIT", {S(";"), S("no separators")})), "{\"no separators\"}");
  // With 1 as the fifth argument only the first separator splits, so the rest stays as "b,c".
  EXPECT_EQ(show(call("HB_REGEXSPLIT", {S(","), S("a,b,c"), Item(), Item(), N(1)})), "{\"a\", \"b,c\"}");
  EXPECT_EQ(show(call("HB_REGEXSPLIT", {S("x*"), S("abc")})), "{\"abc\"}");  // empty matches do not split

  const std::string text = "k1=v1; k2=v2";
  EXPECT_EQ(show(call("HB_REGEXALL", {S("(\\w+)=(\\w+)"), S(text)})),
            "{{\"k1=v1\", \"k1\", \"v1\"}, {\"k2=v2\", \"k2\", \"v2\"}}");
  // With 3 as the sixth argument each match contributes only its third entry, the second group,
  // flattened into one array.
  EXPECT_EQ(show(call("HB_REGEXALL", {S("(\\w+)=(\\w+)"), S(text), Item(), Item(), Item(), N(3)})), "{\"v1\", \"v2\"}");
  // One match only, given as its text and the numbers 1 and 5 for the positions it spans.
  EXPECT_EQ(show(call("HB_REGEXALL", {S("(\\w+)=(\\w+)"), S(text), Item(), Item(), N(1), N(1), L(false)})),
            "{{\"k1=v1\", 1, 5}}");
  EXPECT_EQ(show(call("HB_REGEXALL", {S("z"), S(text)})), "{}");
  // "x*" matches empty before a, b and c and once at the end, giving 4 matches.
  EXPECT_EQ(call("HB_REGEXALL", {S("x*"), S("abc")}).arrayLen(), 4u);  // empty matches end
}

TEST(RegexFunctions, CompiledPatternsAndBadPatterns) {
  // The compiled pattern is a pointer item that later calls accept in place of a pattern string.
  Item re = call("HB_REGEXCOMP", {S("^(\\d+)-(\\d+)$"), L(true)});
  ASSERT_TRUE(re.isPointer());
  EXPECT_STREQ(re.asPointer()->value.tag, "pcre2");
  EXPECT_EQ(show(call("HB_REGEX", {re, S("12-34")})), "{\"12-34\", \"12\", \"34\"}");
  Item caseless = call("HB_REGEXCOMP", {S("abc"), L(false)});
  // The flags of the compiled pattern apply, not those of the call.
  EXPECT_TRUE(call("HB_REGEXHAS", {caseless, S("ABC"), L(true)}).asLogical());

  auto e = errorOf([] { call("HB_REGEXCOMP", {S("(unclosed")}); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_ARG);
  EXPECT_EQ(e->subCode, 3015);
  // The dialect's short description; what is wrong with the pattern is in
  // the detail the error handler logs.
  EXPECT_EQ(e->description, "Argument error");
  EXPECT_NE(e->detail.find("offset"), std::string::npos) << e->detail;
  e = errorOf([] { call("HB_REGEXMATCH", {S("[z-a]"), S("x")}); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->subCode, 3015);
  // A pattern that is neither a string nor a compiled pattern has its own subcode, 3012.
  e = errorOf([] { call("HB_REGEX", {N(1), S("x")}); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->subCode, 3012);
  // An error handler's substitute is the result.
  ErrorBlockScope handler(testing::block([](std::span<const Item>) { return Item::string("subst"); }));
  EXPECT_EQ(call("HB_REGEXHAS", {S("("), S("x")}).asString(), "subst");
}

// The nested quantifiers and the final "!" that defeats "$" make the backtracking grow steeply
// with the 40 a's, and the test expects a plain .F.
TEST(RegexFunctions, RunawayBacktrackingFailsCleanly) {
  std::string text(40, 'a');
  text += '!';
  EXPECT_FALSE(call("HB_REGEXLIKE", {S("(a+)+$"), S(text)}).asLogical());
}

}  // namespace
}  // namespace xb
