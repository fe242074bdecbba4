// The script text utilities: values as text, columns, paths, regular
// expressions and string indexing.
#include <gtest/gtest.h>

#include "runtime/core/error.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/dates.h"
#include "runtime/rtl/rtl.h"
#include "text/string_functions.h"
#include "text/text_functions.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

// Registers the runtime library and the text functions once for the whole suite, so that every
// test can reach them by name through callByName.
class ScriptUtilitiesTest : public TextTest {
 protected:
  static void SetUpTestSuite() {
    xb::registerRtl();
    registerTextFunctions();
  }
};

// The span covers the initializer list's elements, which live until the end of the full expression
// that calls call, so they outlive the call.
xb::Item call(const char* name, std::initializer_list<xb::Item> args) {
  return xb::callByName(name, std::span<const xb::Item>(args.begin(), args.size()));
}
std::string text(const char* name, std::initializer_list<xb::Item> args) { return call(name, args).asString(); }
xb::Item s(std::string_view v) { return xb::str(std::string(v)); }

// The sub-code of the error a call raises, 0 when it raises none.
int error_of(const char* name, std::initializer_list<xb::Item> args) {
  // Only xb::ErrorThrow is caught; any other exception still fails the test. A call that returns
  // normally gives 0.
  try {
    call(name, args);
  } catch (const xb::ErrorThrow& e) {
    return e.error()->subCode;
  }
  return 0;
}

// Arrays print in braces with their elements separated by commas, logicals as Y or N and a nil
// element as nothing. A number keeps its decimals: 1.5 with 2 decimals gives "1.50". TOSTRINGSHORT
// cuts 3000 bytes to 2048.
TEST_F(ScriptUtilitiesTest, ValuesAsText) {
  EXPECT_EQ(text("TOSTRING", {xb::makeArray({xb::num(1), s("x"), xb::lgc(true)})}), "{1,x,Y}");
  EXPECT_EQ(text("TOSTRING", {xb::Item::array()}), "{}");
  EXPECT_EQ(text("TOSTRING", {xb::makeArray({xb::makeArray({xb::lgc(false)}), xb::Item()})}), "{{N},}");
  EXPECT_EQ(text("TOSTRING", {xb::Item::number(1.5, 2)}), "1.50");
  EXPECT_EQ(text("TOSTRING", {xb::Item()}), "");
  EXPECT_EQ(text("TOSTRING", {xb::Item::date(xb::julianFromYmd(2024, 3, 9))}), xb::dtoc(xb::julianFromYmd(2024, 3, 9)));
  EXPECT_EQ(text("TOSTRING", {xb::num(5), s("C")}), "5");
  EXPECT_EQ(text("TOSTRINGSHORT", {s(std::string(3000, 'x'))}).size(), 2048u);
  EXPECT_EQ(text("TOSTRINGSHORT", {xb::num(7)}), "7");
}

// For "L", ".y." and "t" are true, while "yes" and the empty text are false. A logical turned into
// "N" gives 0, text that is no date gives date 0, and the unknown type "A" gives nil.
TEST_F(ScriptUtilitiesTest, TextAsValues) {
  EXPECT_TRUE(call("TOTYPE", {s(".y."), s("L")}).asLogical());
  EXPECT_TRUE(call("TOTYPE", {s("t"), s("L")}).asLogical());
  EXPECT_FALSE(call("TOTYPE", {s("yes"), s("L")}).asLogical());
  EXPECT_FALSE(call("TOTYPE", {s(""), s("L")}).asLogical());  // an empty text is no "yes"
  EXPECT_EQ(call("TOTYPE", {s("5"), s("N")}).asInt(), 5);
  EXPECT_EQ(call("TOTYPE", {xb::lgc(true), s("N")}).asInt(), 0);
  EXPECT_EQ(call("TOTYPE", {xb::num(7), s("N")}).asInt(), 7);
  EXPECT_EQ(call("TOTYPE", {s(xb::dtoc(xb::julianFromYmd(1999, 3, 9))), s("D")}).asDate(), xb::julianFromYmd(1999, 3, 9));
  EXPECT_EQ(call("TOTYPE", {s("no date"), s("D")}).asDate(), 0);
  EXPECT_EQ(call("TOTYPE", {xb::num(7), s("C")}).asString(), "7");
  EXPECT_TRUE(call("TOTYPE", {s("x"), s("A")}).isNil());
}

// The style codes and the leading quote and bracket go, as does the trailing quote, but ")" stays.
// _EXTSEQ, as comma-separated text or as an array, names sequences to remove. It is released so
// that later tests do not see it. A 300-byte word comes back as 255 bytes.
TEST_F(ScriptUtilitiesTest, AdjustCleansAWord) {
  EXPECT_EQ(text("ADJUST", {s("\\B\"(word)'\\b")}), "word)");
  xb::memvar::declarePublic("_EXTSEQ")->value = s("-,=");
  EXPECT_EQ(text("ADJUST", {s("'a-b=c'")}), "abc");
  EXPECT_EQ(text("ADJUST", {s("a-b\x01\xB0\xA1")}), "a-b\x01\xB0\xA1");  // font-coded: kept
  xb::memvar::declarePublic("_EXTSEQ")->value = xb::makeArray({s("-"), s("=")});
  EXPECT_EQ(text("ADJUST", {s("a-b=c")}), "abc");
  xb::memvar::release("_EXTSEQ");
  EXPECT_EQ(text("ADJUST", {s(std::string(300, 'w'))}).size(), 255u);
}

// Backslashes become slashes and drives are dropped. A rooted "\db\x.dbf" under the base
// "/home/u/db/sub" lands in "/home/u/db", where that folder is, but "\other\x.dbf" lands at the
// root. Leading blanks are trimmed, and blank input gives "".
TEST_F(ScriptUtilitiesTest, PathsUseSlashesAndNoDrives) {
  EXPECT_EQ(text("ADDPATH", {s("x.dbf"), s("C"), s("/home/u/db")}), "/home/u/db/x.dbf");
  EXPECT_EQ(text("ADDPATH", {s("\\db\\x.dbf"), s("C"), s("/home/u/db/sub")}), "/home/u/db/x.dbf");
  EXPECT_EQ(text("ADDPATH", {s("\\other\\x.dbf"), s("C"), s("/home/u/db")}), "/other/x.dbf");
  EXPECT_EQ(text("ADDPATH", {s("sub\\x.dbf"), s(""), s("home\\u")}), "/home/u/sub/x.dbf");
  EXPECT_EQ(text("ADDPATH", {s(""), s("C"), s("/x")}), "");
  EXPECT_EQ(text("RELPATH", {s("/base"), s("  x.dbf")}), "/base/x.dbf");
  EXPECT_EQ(text("RELPATH", {s("/base/"), s("sub\\x")}), "/base/sub/x");
  EXPECT_EQ(text("RELPATH", {s("/base"), s("/abs/x")}), "/abs/x");
  EXPECT_EQ(text("RELPATH", {s("/base"), s("C:\\data\\x")}), "/data/x");
  EXPECT_EQ(text("RELPATH", {s("/base"), s("   ")}), "");
  EXPECT_EQ(text("FILE_LOWER", {s("/Dir/FILE.DBF")}), "/Dir/file.dbf");
  EXPECT_EQ(text("FILE_LOWER", {s("Ž.TXT")}), "ž.txt");
}

// The fourth argument .F. makes matching ignore case. The fifth, .T., lets "^" match at each line
// start. The sixth, 1, replaces only the first match. With 1 as the seventh, "xab" gives "xaZ":
// only the group's match is replaced. In the replacement, "\x" gives x and "\9" gives 9. A pattern
// that does not compile raises 3015.
TEST_F(ScriptUtilitiesTest, RegexSubstitution) {
  EXPECT_EQ(text("REGEX_SUBST", {s("(\\w+)@(\\w+)"), s("a@b c@d"), s("\\2@\\1")}), "b@a d@c");
  EXPECT_EQ(text("REGEX_SUBST", {s("o"), s("foo"), s("0")}), "f00");
  EXPECT_EQ(text("REGEX_SUBST", {s("O"), s("foo"), s("0")}), "foo");
  EXPECT_EQ(text("REGEX_SUBST", {s("O"), s("foo"), s("0"), xb::lgc(false)}), "f00");
  EXPECT_EQ(text("REGEX_SUBST", {s("o"), s("foo"), s("0"), xb::Item(), xb::Item(), xb::num(1)}), "f0o");
  EXPECT_EQ(text("REGEX_SUBST", {s("^x"), s("x\nx"), s("y"), xb::Item(), xb::lgc(true)}), "y\ny");
  EXPECT_EQ(text("REGEX_SUBST", {s("a(b)"), s("abab"), s("[\\1\\x\\9]")}), "[bx9][bx9]");
  EXPECT_EQ(text("REGEX_SUBST", {s("a(b)"), s("xab"), s("Z"), xb::Item(), xb::Item(), xb::Item(), xb::num(1)}),
            "xaZ");
  EXPECT_EQ(text("REGEX_SUBST", {s("\xA0+"), s("\x80\xA0\xA0z"), s("-")}), "\x80-z");  // bytes, not UTF-8
  EXPECT_EQ(text("REGEX_SUBST", {s("q"), s("abc"), s("x")}), "abc");
  EXPECT_EQ(error_of("REGEX_SUBST", {s("(a"), s("abc"), s("x")}), 3015);
}

// Indices count from 1, and negative ones count from the end, so -1 of "abc" is "c". 0, 4 and -4
// raise 1132, and a non-text value raises 1068. With a third argument the character is replaced:
// "XY" puts only "X", and the number 65 puts "A". A bad index or value there raises 1133 or 1069.
TEST_F(ScriptUtilitiesTest, StringIndexing) {
  EXPECT_EQ(text("XHB_INDEX", {s("abc"), xb::num(-1)}), "c");
  EXPECT_EQ(text("XHB_INDEX", {s("abc"), xb::num(1)}), "a");
  EXPECT_EQ(error_of("XHB_INDEX", {s("abc"), xb::num(4)}), 1132);
  EXPECT_EQ(error_of("XHB_INDEX", {s("abc"), xb::num(0)}), 1132);
  EXPECT_EQ(error_of("XHB_INDEX", {s("abc"), xb::num(-4)}), 1132);
  EXPECT_EQ(error_of("XHB_INDEX", {xb::num(5), xb::num(1)}), 1068);
  EXPECT_EQ(text("XHB_INDEX", {s("abc"), xb::num(2), s("XY")}), "aXc");
  EXPECT_EQ(text("XHB_INDEX", {s("abc"), xb::num(-1), xb::num(65)}), "abA");
  EXPECT_EQ(error_of("XHB_INDEX", {s("abc"), xb::num(9), s("X")}), 1133);
  EXPECT_EQ(error_of("XHB_INDEX", {xb::num(1), xb::num(1), s("X")}), 1069);

  // refs lines up with args. Only the first argument is passed by reference, so the replaced text
  // is written back into var.
  xb::Item var = s("abc");
  const xb::Item args[] = {var, xb::num(1), s("z")};
  xb::Item* const refs[] = {&var, nullptr, nullptr};
  xb::callFunction(*xb::Registry::global().find("XHB_INDEX"), args, refs);
  EXPECT_EQ(var.asString(), "zbc");
}

TEST_F(ScriptUtilitiesTest, TableColumns) {
  // The first line's runs of blanks mark where cells start (the last blank
  // of each run becomes the mark); the other lines are cut at the nearest
  // blank at or before the same screen columns, and the first line's last
  // cell is padded to the widest last cell.
  EXPECT_EQ(text("TABULATE", {s("word   gloss\nhouse  a building\n")}),
            "\x14word  \x14gloss     \r\n\x14house \x14" "a building\r\n");
  // Style codes take no column.
  EXPECT_EQ(text("TABULATE", {s("ab   cd\n\\Bxy\\b  zw")}), "\x14" "ab  \x14" "cd\r\n\x14\\Bxy\\b \x14zw\r\n");
  // A single blank between words is no column break.
  std::vector<std::string> lines = {"a  b", "cc d", "x"};
  tabord(lines, 0, 2, "", "");
  EXPECT_EQ(lines[0], "\x14" "a \x14" "b   ");
  EXPECT_EQ(lines[1], "\x14" "cc d");
  EXPECT_EQ(lines[2], "\x14x");
  // The first mark of each line is dropped and the later marks become tabs, as "\x14a\x14b" gives
  // "a\tb".
  EXPECT_EQ(text("UNTABULATE", {s("\x14" "a\x14" "b\r\n\n\x14" "c\x14" "d")}), "a\tb\r\n c\td\r\n ");

  // With 2 and 3, the array's first element, "keep", is left as it is, and only the rows after it
  // are laid out.
  xb::Item arr = xb::makeArray({s("keep"), s("n  v"), s("xx  y")});
  call("TABORD", {arr, xb::num(2), xb::num(3), s(""), s("")});
  EXPECT_EQ(arr.elements()[0].asString(), "keep");
  EXPECT_EQ(arr.elements()[1].asString(), "\x14n \x14v");
  EXPECT_EQ(arr.elements()[2].asString(), "\x14xx\x14y");
}

}  // namespace
}  // namespace lexmere::text::testing
