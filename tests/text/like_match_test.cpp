// Like matching: ALIKE and its relatives, and the native scanners SAT and
// ATLIKE, with wildcards, case and diacritics options, ignorable bytes and
// ignorable two-byte characters of font runs.
#include <gtest/gtest.h>

#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/rtl.h"
#include "text/like_match.h"
#include "text/like_scan.h"
#include "text/match_functions.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

class LikeMatchTest : public TextTest {
 protected:
  static void SetUpTestSuite() {
    xb::registerRtl();
    register_match_functions();
  }
  void SetUp() override {
    TextTest::SetUp();
    set_lists("", "");
  }
  void TearDown() override {
    like_settings() = LikeSettings{};
    set_alike("?", "*");
    sat_set_mode(false);
    set_lists("", "");
    TextTest::TearDown();
  }
  static void set_lists(std::string ext, std::string gr) {
    xb::memvar::declarePublic("_EXTSEQ")->value = xb::str(std::move(ext));
    xb::memvar::declarePublic("GR_EXTSEQ")->value = xb::str(std::move(gr));
  }
};

// Calls a registered function whose argument at ref_at is passed by
// reference; the variable's final value lands in *var.
xb::Item call_with_ref(const char* name, std::vector<xb::Item> args, size_t ref_at, xb::Item* var) {
  std::vector<xb::Item*> refs(args.size(), nullptr);
  *var = args[ref_at];
  refs[ref_at] = var;
  return xb::callFunction(*xb::Registry::global().find(name), args, refs);
}

xb::Item call(const char* name, std::vector<xb::Item> args) { return xb::callByName(name, args); }

struct LikeCase {
  const char* what;
  std::string pattern, text, ext;
  long start, end;
};

TEST_F(LikeMatchTest, AlikeFoldsCaseSkipsIgnorablesAndMarkupAndHonoursTypedDiacritics) {
  const LikeCase cases[] = {
      {"hyphen ignorable, end moves over it", "pot", "Pot-ato", "-", 1, 4},
      {"ignorable skipped inside the match", "pota", "Pot-ato", "-", 1, 5},
      {"ignorable not skipped before the match", "ab", "-ab", "-", 2, 3},
      {"without ignorables a hyphen breaks the match", "pota", "Pot-ato", "", 0, 0},
      {"Cyrillic small and capital letters", "\xA0\xA1", "x\x80\x81", "", 2, 3},
      {"style codes inside the text", "word", "\\Bwo\\brd", "-", 3, 8},
      {"a style code never starts a match", "B", "\\Bx B", "-", 5, 5},
      {"a blank pattern matches blanks", " ", "a b", "", 2, 2},
      {"diacritic in the text, not typed", "rose", "ro^se", "^,-", 1, 5},
      {"diacritic typed must be there", "ro^se", "rose", "^,-", 0, 0},
      {"diacritic typed matches itself", "ro^se", "ro^se", "^,-", 1, 5},
      {"stressed vowel matches the plain one", "mama", "m\xB0ma", "\xC4", 1, 4},
      {"stressed vowel typed: the plain one does not match", "m\xB0ma", "mama", "\xC4", 0, 0},
      {"stress not ignorable: no accent folding", "mama", "m\xB0ma", "-", 0, 0},
      {"accent pair not applied to a vowel the pattern lacks", "mm", "m\xB0m", "\xC4", 0, 0},
      {"pattern with style codes is destyled", "\\Bpot\\b  ", "a pot", "", 3, 5},
      {"empty pattern", "", "abc", "", 0, 0},
  };
  for (const LikeCase& c : cases) {
    set_lists(c.ext, "");
    const ScanMatch m = alike(c.pattern, c.text, false);
    EXPECT_EQ(m.start, c.start) << c.what;
    EXPECT_EQ(m.end, c.end) << c.what;
  }
}

TEST_F(LikeMatchTest, WildcardsTakeRunsWithinAWordAndOneCharacter) {
  const LikeCase cases[] = {
      {"many-wildcard over a run", "a@c", "abbc", "", 1, 4},
      {"many-wildcard does not cross a blank", "a@c", "ab c", "", 0, 0},
      {"many-wildcard takes the shortest run", "a@c", "xabcbc", "", 2, 4},
      {"a later run when the first fails", "a@bc", "abxbc", "", 1, 5},
      {"an earlier run lets a one-wildcard take a blank", "b@?@b", "b  bba b", "", 4, 8},
      {"final many-wildcard takes the rest of the word", "ab@", "xabcd ef", "", 2, 5},
      {"leading many-wildcard", "@c", "ab cd", "", 4, 4},
      {"one-wildcard", "a?c", "abc", "", 1, 3},
      {"one-wildcard takes a selector and its two bytes", "a?b", "a\x02\xA1\xB2" "b", "", 1, 5},
      {"one-wildcard needs a character", "ab?", "ab", "", 0, 0},
      {"ignorables inside a wildcard match", "p?t", "p-o-t", "-", 1, 5},
  };
  for (const LikeCase& c : cases) {
    set_lists(c.ext, "");
    const ScanMatch m = alike(c.pattern, c.text);
    EXPECT_EQ(m.start, c.start) << c.what;
    EXPECT_EQ(m.end, c.end) << c.what;
  }
  // Wildcards off: the characters are plain.
  EXPECT_EQ(alike("a?c", "abc a?c", false).start, 5);
  // A long text without blanks: each run is tried once, not once for every
  // start position (which would take minutes here).
  const std::string long_word(300000, 'a');
  EXPECT_EQ(alike("a@b", long_word).start, 0);
  EXPECT_EQ(alike("@a@b", long_word).start, 0);
  EXPECT_EQ(alike("a@a@b", long_word + "b").end, 300001);
}

TEST_F(LikeMatchTest, SetlikeAndSetcaseChangeTheRules) {
  EXPECT_TRUE(call("SETLIKE", {xb::str("_"), xb::str("*"), xb::str("-")}).asLogical());
  EXPECT_TRUE(has_wild("a*"));
  EXPECT_FALSE(has_wild("a@?"));
  EXPECT_EQ(alike("a*c", "ab c").start, 1);   // the blank is no stop now
  EXPECT_EQ(alike("a*c", "ab-c").start, 0);   // the hyphen is
  EXPECT_EQ(alike("a_c", "abc").start, 1);
  // ... and the same wildcards serve ATLIKE.
  EXPECT_EQ(atlike("a_c", "xabc", 0).start, 2);

  EXPECT_FALSE(call("SETCASE", {}).asLogical());
  EXPECT_TRUE(call("SETCASE", {xb::lgc(true)}).asLogical());
  set_lists("-", "");
  EXPECT_EQ(alike("abc", "xABC abc", false).start, 6);
  EXPECT_EQ(alike("pota", "pot-ato", false).start, 0);  // ignorables count only without case
  EXPECT_EQ(call("CURCASE", {xb::str("a-b\xA0")}).asString(), "ab\xA0");
  call("SETCASE", {xb::lgc(false)});
  EXPECT_EQ(call("CURCASE", {xb::str("a-b\xA0")}).asString(), "AB\x80");
}

TEST_F(LikeMatchTest, FontCodedPatternsAndIgnorableFontCharacters) {
  // A pattern in a font run matches the same two-byte character; case
  // folding leaves the bytes of font runs alone on both sides.
  EXPECT_EQ(alike("\x02\xA4\xB2", "x\x02\xA4\xB2y").start, 3);
  EXPECT_EQ(alike("\x02\xA4\xB2" "a", "x\x02\xA4\xB2" "A").start, 3);
  EXPECT_EQ(alike("\x02\xA4\xB2", "x\x02\x84\xB2").start, 0);
  // Font 0 bytes that equal the run's bytes do not make a match.
  EXPECT_EQ(alike("\x02\xA4\xB2", "\xA4\xB2").start, 0);
  // A plain Cyrillic pattern does not match inside a font run.
  EXPECT_EQ(alike("\xA4\xB2", "\x02\xA4\xB2").start, 0);

  // GR_EXTSEQ characters in the text are ignorable (the plain list must not
  // be empty for ignorables to count).
  set_lists("-", "\x02\xA1\xA2");
  EXPECT_EQ(alike("abc", "ab\x02\xA1\xA2" "c", false).start, 1);
  EXPECT_EQ(alike("abc", "ab\x02\xA1\xA2" "c", false).end, 6);
  // ... unless the pattern holds one: then it must match.
  EXPECT_EQ(alike("b\x02\xA1\xA2", "ab\x02\xA1\xA2" "c", false).start, 2);
  EXPECT_EQ(alike("b\x02\xA1\xA2", "abc", false).start, 0);

  // The pattern is prepared again when the lists change.
  set_lists("", "");
  EXPECT_EQ(alike("abc", "ab\x02\xA1\xA2" "c", false).start, 0);
}

TEST_F(LikeMatchTest, WordlikeCutsBehindRejectedMatches) {
  EXPECT_EQ(wordlike("at", "cat at"), 2);
  EXPECT_EQ(wordlike("at", "at once"), 1);
  EXPECT_EQ(wordlike("at", "cat"), 0);
  EXPECT_EQ(wordlike("at", "hat that"), 0);
  set_lists("-", "");
  EXPECT_EQ(wordlike("at", "at-x"), 0);  // a letter after the ignorable hyphen
  EXPECT_EQ(wordlike("at", "at- x"), 1);
  EXPECT_EQ(wordlike("\xA0", "\xE0\xA0 \xA0"), 2);  // legacy letters are letters
}

TEST_F(LikeMatchTest, AllikeAndAlikeatAnswerAsTheEditorsNeed) {
  xb::Item result = xb::Item::array(2);
  EXPECT_EQ(call("ALLIKE", {xb::str("b@"), xb::str("ab cd"), xb::lgc(true), result}).asInt(), 2);
  EXPECT_EQ(result.elements()[0].asString(), "         2");
  EXPECT_EQ(result.elements()[1].asString(), "         0");
  EXPECT_EQ(call("ALLIKE", {xb::str("\x02\xA1\xB2"), xb::str("x\x02\xA1\xB2"), xb::Item(), result}).asInt(), 3);
  EXPECT_EQ(result.elements()[0].asString(), "         4");
  EXPECT_EQ(result.elements()[1].asString(), "         2");

  // Cut the last two bytes away, or search from LEN(text) + LEN(pattern) - cut.
  EXPECT_EQ(call("ALIKEAT", {xb::str("ab"), xb::str("abxx"), xb::lgc(false), xb::num(2), xb::lgc(false)}).asInt(), 1);
  EXPECT_EQ(call("ALIKEAT", {xb::str("ab"), xb::str("xxab"), xb::lgc(false), xb::num(2), xb::lgc(false)}).asInt(), 0);
  EXPECT_EQ(call("ALIKEAT", {xb::str("ab"), xb::str("xxab"), xb::lgc(false), xb::num(3), xb::lgc(true)}).asInt(), 1);
  EXPECT_EQ(call("ALIKEAT", {xb::str("ab"), xb::str("abxx"), xb::lgc(false), xb::num(3), xb::lgc(true)}).asInt(), 0);

  xb::Item end;
  EXPECT_EQ(call_with_ref("ALIKE", {xb::str("pot"), xb::str("a pot"), xb::Item()}, 2, &end).asInt(), 3);
  EXPECT_EQ(end.asInt(), 5);
  EXPECT_EQ(call_with_ref("ALIKE", {xb::str("pit"), xb::str("a pot"), xb::Item()}, 2, &end).asInt(), 0);
  EXPECT_EQ(end.asInt(), 0);
}

TEST_F(LikeMatchTest, ListsAndTheirFunctions) {
  call("FILLGRSEQ", {xb::str("\x02\xA1\xA2,\x03\xB1\xB2")});
  EXPECT_EQ(gr_ext_seq(), "\x02\xA1\xA2,\x03\xB1\xB2");
  xb::memvar::declarePublic("_EXTSEQ")->value = xb::makeArray({xb::str("-"), xb::str("'")});
  EXPECT_EQ(call("GETFULLEXTSEQ", {}).asString(), "-,',\x02\xA1\xA2,\x03\xB1\xB2");
  EXPECT_EQ(call("CURCASE", {xb::str("d'a-b")}).asString(), "DAB");
}

struct ScanCase {
  const char* what;
  std::string pattern, text, ignorables;
  int many, one;
  long start, end;
};

TEST_F(LikeMatchTest, SatScansWithItsOwnArguments) {
  const ScanCase cases[] = {
      {"plain", "bc", "abcd", "", -1, -1, 2, 3},
      {"ignorable once begun", "bc", "ab-c", "-", -1, -1, 2, 4},
      {"no wildcards without their arguments", "b*", "abc b*", "", -1, -1, 5, 6},
      {"many-wildcard by argument", "a*d", "abcd", "", '*', -1, 1, 4},
      {"one-wildcard by argument", "a.c", "abc", "", -1, '.', 1, 3},
  };
  for (const ScanCase& c : cases) {
    xb::Item end;
    std::vector<xb::Item> args{xb::str(c.pattern), xb::str(c.text), xb::str(c.ignorables)};
    if (c.many >= 0 || c.one >= 0) {
      args.push_back(c.many >= 0 ? xb::str(std::string(1, static_cast<char>(c.many))) : xb::Item());
      args.push_back(c.one >= 0 ? xb::str(std::string(1, static_cast<char>(c.one))) : xb::Item());
    }
    EXPECT_EQ(call_with_ref("SAT", args, 2, &end).asInt(), c.start) << c.what;
    EXPECT_EQ(end.asInt(), c.end) << c.what;
  }
  // The run stop by argument.
  EXPECT_EQ(sat("a*d", "ab-d", "", '*', -1, '-').start, 0);
  EXPECT_EQ(sat("a*d", "ab d", "", '*', -1, '-').start, 1);
}

TEST_F(LikeMatchTest, WholeWordModeRejectsMatchesInsideWords) {
  sat_set_mode(true);
  EXPECT_EQ(sat("at", "cat at", "").start, 5);
  EXPECT_EQ(sat("at", "cats", "").start, 0);
  EXPECT_EQ(sat("at", "\\Bat\\b", "").start, 3);  // a style letter before is no letter
  const ScanMatch m = sat("at", "at-- x", "-");
  EXPECT_EQ(m.start, 1);
  EXPECT_EQ(m.end, 4);  // the end takes the following ignorables
  EXPECT_EQ(sat("at", "at--x", "-").start, 0);
  EXPECT_EQ(sat("at", "at]", "").start, 0);  // "]" is 0x41 or above
  sat_set_mode(false);
  EXPECT_EQ(sat("at", "cats", "").start, 2);
}

TEST_F(LikeMatchTest, AtlikeKeepsLowBytesOutOfMatches) {
  xb::Item end;
  EXPECT_EQ(call_with_ref("ATLIKE", {xb::str("a*c"), xb::str("xab c abc"), xb::num(32)}, 2, &end).asInt(), 7);
  EXPECT_EQ(end.asInt(), 9);
  EXPECT_EQ(atlike("a*c", "xab c", 0).start, 2);
  EXPECT_EQ(atlike("b c", "ab c", 32).start, 0);  // not even as a plain character
  EXPECT_EQ(atlike("a?c", "a c", 0).start, 1);
  call("SETALIKE", {xb::str("."), xb::str("%")});
  EXPECT_EQ(atlike("a%c", "abbc", 0).start, 1);
  EXPECT_EQ(atlike("a*c", "abbc", 0).start, 0);
}

}  // namespace
}  // namespace lexmere::text::testing
