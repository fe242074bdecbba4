// Like matching, collation and sound keys as user expressions evaluated by
// lxrun.
#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>

#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

class MatchLxrunTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  }

  // The printed lines of one lxrun with one -e per expression, run in the
  // temporary folder.
  std::string run(std::initializer_list<std::string> expressions) { return runAll(expressions); }
  std::string runAll(const std::vector<std::string>& expressions) {
    std::vector<std::string> args{LEXMERE_LXRUN};
    for (const std::string& e : expressions) {
      args.push_back("-e");
      args.push_back(e);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gint wait = 0;
    const std::string dir = temp("");
    if (!g_spawn_sync(dir.c_str(), argv.data(), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out, nullptr,
                      &wait, nullptr))
      return "(not run)";
    std::string r = out ? out : "";
    g_free(out);
    if (!g_spawn_check_wait_status(wait, nullptr)) r += "(failed)";
    return r;
  }
};

TEST_F(MatchLxrunTest, MatchingFunctionsAsExpressions) {
  EXPECT_EQ(run({"_EXTSEQ := '-'", "nEnd := 0", "ALIKE('pot', 'Pot-ato', @nEnd)", "nEnd", "WORDLIKE('at', 'cat at')",
                 "ALIKE('a@c', 'abbc')", "ALIKE('a@c', 'ab c')", "HASWILD('a?')", "SETCASE()",
                 "CURCASE('do-it')", "n := '-'", "SAT('bc', 'ab-c', @n)", "n"}),
            "-\n         0\n         1\n         4\n         2\n         1\n         0\n.T.\n.F.\nDOIT\n-\n         2\n         4\n");
}

TEST_F(MatchLxrunTest, CollationAndSoundKeysAsExpressions) {
  EXPECT_EQ(run({"ORDER(.T., 'c{ch}d')", "ORDER('cz') < ORDER('ch') .AND. ORDER('ch') < ORDER('d')",
                 "ORDER('a', 'a(xy)b') < ORDER('y') .AND. ORDER('y') > ORDER('x')", "ORD('ab', 'ba') == CHR(2) + CHR(1)",
                 "TRIMSOUND('Kat-ze')", "TRIMSOUND('b')", "SOUND('Katzenjammer') + '|'", "PRESS('a  b')"}),
            "\xFF\xFF\n.T.\n.T.\n.T.\nKT\nPH\nKTS         |\na b\n");
}

// With each capital a variant of its small letter and ё one of е, the
// weights of мёд (5), Мед (8) and Мёд (13) differ in their digits: the
// words sort by them, a small word before its capital, whether ORDER's
// keys are compared or an index is built on them.
TEST_F(MatchLxrunTest, OrderKeysCompareAsTheirWeights) {
  const std::string words = "AEVAL({'Мёд', 'Мед', 'мёд', 'мед'}, ";
  const std::string list = "мед мёд Мед Мёд ";
  EXPECT_EQ(run({"(ORDER('', UTF8_TO_LXM('(дД)(еЕёЁ)(мМ)')), a := {}, " + words + "{|w| AADD(a, UTF8_TO_LXM(w))}), "
                 "ASORT(a,,, {|x, y| ORDER(x) < ORDER(y)}), s := '', AEVAL(a, {|w| s += UTF8(w) + ' '}), s)",
                 "(DBCREATE('words', {{'NAME','C',10,0}}), DBUSEAREA(.T.,, 'words'), " + words +
                     "{|w| DBAPPEND(), FIELDPUT(1, UTF8_TO_LXM(w))}), ORDCREATE('words',, 'PADR(ORDER(NAME), 20)'), "
                     "s := '', DBGOTOP(), DBEVAL({|| s += UTF8(TRIM(NAME)) + ' '}), s)"}),
            list + "\n" + list + "\n");
}

// A letter kept as an escape of a character font 0 has a byte for is that
// byte: it sorts, compares and is found as the typed letter. Escapes of
// letters font 0 lacks still sort with the letter they are built on.
TEST_F(MatchLxrunTest, EscapesOfFontZeroLettersAreThoseLetters) {
  EXPECT_EQ(run({"a := {}",
                 "AEVAL({'{U+0431}ок', 'вол', 'аз', 'гол', 'аб'}, {|w| AADD(a, UTF8_TO_LXM(w))})",
                 "ASORT(a,,, {|x, y| ORDER(x) < ORDER(y)})", "s := ''", "AEVAL(a, {|w| s += UTF8(w) + ' '})", "s",
                 "ORDER('{U+0431}' + UTF8_TO_LXM('ок')) == ORDER(UTF8_TO_LXM('бок'))",
                 "ALIKE(UTF8_TO_LXM('бок'), 'x {U+0431}' + UTF8_TO_LXM('ок'))",
                 "ALIKE('{U+0431}' + UTF8_TO_LXM('ок'), UTF8_TO_LXM('x бок'))",
                 "SETCASE(.T.)", "ALIKE(UTF8_TO_LXM('бок'), 'x {U+0431}' + UTF8_TO_LXM('ок'))", "SETCASE(.F.)",
                 "ORDER(UTF8_TO_LXM('и')) < ORDER('{U+0456}') .AND. ORDER('{U+0456}') < ORDER(UTF8_TO_LXM('й'))"}),
            "{...}\n{...}\n{...}\n\n{...}\nаб аз бок вол гол \n.T.\n         3\n         3\n.T.\n         3\n.F.\n.T.\n");
}

// Case- and diacritics-insensitive matching folds escaped letters and ё as
// the other letters; a diacritic typed in the pattern must match; positions
// count in the text as given.
TEST_F(MatchLxrunTest, InsensitiveMatchingFoldsEscapedLettersAndYo) {
  struct Case {
    const char* pattern;
    const char* text;
    long start, end;
  };
  const Case cases[] = {
      {"bar", "b{U+00E4}r", 1, 10},     {"BAR", "b{U+00E4}r", 1, 10},   {"b{U+00C4}r", "b{U+00E4}r", 1, 10},
      {"b{U+00E4}r", "bar", 0, 0},      {"bar", "the B{U+00C4}R", 5, 14}, {"мед", "мёд", 1, 3},
      {"МЕД", "МЁД", 1, 3},             {"мёд", "мед", 0, 0},           {"мЁд", "мёд", 1, 3},
      {"идёшь", "иде|шь", 1, 6},       {"ёж", "Ёж", 1, 2},
  };
  std::string expected;
  std::vector<std::string> e;
  for (const Case& c : cases) {
    // The Cyrillic through UTF8_TO_LXM; "|" stands for the diaeresis mark
    // (CHR(188)) written after е.
    auto lxm = [](std::string t) {
      std::string out = "UTF8_TO_LXM('";
      for (char ch : t) out += ch == '|' ? std::string("') + CHR(188) + UTF8_TO_LXM('") : std::string(1, ch);
      return out + "')";
    };
    e.push_back("n := 0");
    e.push_back("STR(ALIKE(" + lxm(c.pattern) + ", " + lxm(c.text) + ", @n), 2) + STR(n, 3)");
    char line[32];
    std::snprintf(line, sizeof line, "%2ld%3ld\n", c.start, c.start ? c.end : 0L);
    expected += std::string("         0\n") + line;
  }
  EXPECT_EQ(runAll(e), expected);
  EXPECT_EQ(run({"SETCASE(.T.)", "ALIKE('bar', 'b{U+00E4}r')", "ALIKE(UTF8_TO_LXM('мед'), UTF8_TO_LXM('мёд'))"}),
            ".T.\n         0\n         0\n")
      << "case-sensitive: ä and ё are letters of their own";
}

}  // namespace
}  // namespace lexmere::text::testing
