// The native string functions, called by name through the function registry
// as expressions and scripts call them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "runtime/core/error.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/rtl.h"
#include "text/string_functions.h"
#include "text/text_functions.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

// The suite-wide setup registers the runtime library and then the text functions once, before any
// test, so every lookup by name below finds them; per-test state comes from TextTest.
class StringFunctionsTest : public TextTest {
 protected:
  static void SetUpTestSuite() {
    xb::registerRtl();
    registerTextFunctions();
  }
};

// Arguments go by value as a span over the initializer list, so a callee cannot change the
// caller's variables; call_ref below is for functions that do.
xb::Item call(const char* name, std::initializer_list<xb::Item> args) {
  return xb::callByName(name, std::span<const xb::Item>(args.begin(), args.size()));
}
// Thin converters of the answer, so each check reads as the type the function returns.
std::string text(const char* name, std::initializer_list<xb::Item> args) { return call(name, args).asString(); }
bool yes(const char* name, std::initializer_list<xb::Item> args) { return call(name, args).asLogical(); }
int64_t number(const char* name, std::initializer_list<xb::Item> args) { return call(name, args).asInt(); }

// Calls with the first argument passed by reference; answers the variable.
xb::Item call_ref(const char* name, xb::Item var, std::initializer_list<xb::Item> rest, xb::Item* result = nullptr) {
  // Every argument gets a reference slot, but only slot 0 points at the local copy var;
  // callFunction writes through it, and that updated var is what call_ref returns. The name must
  // be registered, since find's result is dereferenced directly.
  std::vector<xb::Item> args{var};
  args.insert(args.end(), rest);
  std::vector<xb::Item*> refs(args.size(), nullptr);
  refs[0] = &var;
  xb::Item r = xb::callFunction(*xb::Registry::global().find(name), args, refs);
  // The function's own return value is handed back only when asked for, e.g. to check that EXTRACT
  // answers nil when it changes its variable.
  if (result) *result = r;
  return var;
}

xb::Item s(std::string_view v) { return xb::str(std::string(v)); }

struct TextCase {
  const char* function;
  std::string in;
  std::string out;
};

// Each case calls the named function with one string argument.
TEST_F(StringFunctionsTest, OneTextInOneTextOut) {
  const TextCase cases[] = {
      {"DESTYLE", "\\Bword\\b", "word"},
      {"DESTYLE", "\\X1Smith\\x", "Smith"},
      {"DESTYLE", "\\X<1.2>Smith\\x", "\\X<1.2>Smith"},
      {"DESTYLE", "\\Ztitle\\z \\Rold\\r\\S\\s\\W\\w\\K\\k\\C\\c\\H\\h\\L\\l\\U\\u\\I\\i", "title old"},
      {"DESTYLE", "a\r\nb\rc", "a\nb\rc"},
      {"DESTYLE", "C:\\\\Bin\\", "C:\\\\Bin\\"},  // a literal backslash before B is no style code
      {"CVTRAN", "\x01\xB0\xA1\xB0\xA2" "a", "\x01\xB0\xA1\x01\xB0\xA2" "a"},
      {"CVTRAN", "\x01\xB0\xA1\x01\xB0\xA2", "\x01\xB0\xA1\x01\xB0\xA2"},
      {"CVTRAN", "\x01", "\x01"},
      {"CVDETRAN", "\x01\xB0\xA1\x01\xB0\xA2" "a\x01\xB0\xA3", "\x01\xB0\xA1\xB0\xA2" "a\x01\xB0\xA3"},
      {"CVDETRAN", "\x02\x03\xB0\xA1", "\x02\x03\xB0\xA1"},
      {"LXUPPER", "ab\xA0\xE0\x1D" "a\x01\xA1\xB0z", "AB\x80\x90\x1D" "a\x01\xA1\xB0Z"},
      {"RUPPER", "a\xA0\xAF\xE0\xEF", "a\x80\x8F\x90\x9F"},
      {"RLOWER", "A\x80\x8F\x90\x9F", "A\xA0\xAF\xE0\xEF"},
      {"UTF8_LOWER", "\xC3\x84\xC3\x96X\xFF", "\xC3\xA4\xC3\xB6x\xFF"},
      {"LATIN_TO_CYRILLIC", "pop {U+0041}A", "\xE0\xAE\xE0 {U+0041}\x80"},
      {"VOCSOUND", "mother \xA0", "OE"},
      {"VOCSOUND", "\xEF\xB0\xEB\xF5\x80", "AA\xC6\xF4\x80"},
      {"REVERSE", "abc", "cba"},
      {"STRIPFEXT", "dir.x/file.txt", "dir.x/file"},
      {"STRIPFEXT", "dir.x/file", "dir.x/file"},
      {"STRIPFPATH", "c:\\a\\b.txt", "b.txt"},
      {"STRIPFPATH", "c:b.txt", "b.txt"},
      {"STRIPFPATH", "a/", ""},
      {"LXFIXSTYLE", "\\B\\bx\\I", "x"},
      {"LXFIXSTYLE", "\\ix\\B\\I\\i\\by\\B", "xy"},
      {"LXFIXSTYLE", "\\\\B\\bz", "\\\\B\\bz"},  // "\\" is a backslash, not a style code
      {"ACCTOWIN", "\xB0\xB1\xD0\xD1\xD5\x05\xB0", "\xA0\xB1\xA0\xDB\xD1\xD5\x1D\x64\x05\xB0"},
  };
  // Comparing hex forms makes a failure print the bytes, since many inputs and outputs hold
  // control and high bytes.
  for (const TextCase& c : cases) EXPECT_EQ(hex(text(c.function, {s(c.in)})), hex(c.out)) << c.function << " " << hex(c.in);
}

// Text for other programs: style codes, the hidden part of links, footnote
// numbers and the notes after the text go; link texts stay.
TEST_F(StringFunctionsTest, TextWithoutMarkupKeepsOnlyWhatShows) {
  const std::pair<std::string, std::string> cases[] = {
      {"see \\X<wordlist>water\\x.\x1E" "1\x1F\r\n\\N1\\n The nasal of Lith.", "see water."},
      {"\\X1Smith\\x, \\XA<2>wed\\x and \\Xa<ruset>kamen\\x", "Smith, wed and kamen"},
      {"a\x1E" "12\x1F b\n\\N1\\n one\n\\N2\\n two\n", "a b"},
      {"\\Bbold\\b C:\\\\Nil x\\N1", "bold C:\\\\Nil x\\N1"},
      {"\\N1\\n only a note", ""},
  };
  // without_markup is called directly, not through the registry.
  for (const auto& [in, out] : cases) EXPECT_EQ(without_markup(in), out) << in;
}

TEST_F(StringFunctionsTest, LetterClasses) {
  EXPECT_TRUE(yes("ISRUPPER", {s("\x9Fx")}));
  EXPECT_FALSE(yes("ISRUPPER", {s("\xA0")}));
  EXPECT_TRUE(yes("ISLETTER", {s("\xA0")}));
  EXPECT_TRUE(yes("ISLETTER", {s("q")}));
  EXPECT_FALSE(yes("ISLETTER", {s("1")}));
  EXPECT_TRUE(yes("ALPHA", {s("@")}));
  EXPECT_FALSE(yes("ALPHA", {s("|")}));
  EXPECT_FALSE(yes("ALPHA", {s("\xCD")}));
  EXPECT_FALSE(yes("ALPHA", {s("")}));
  // GRCHAR accepts a text holding byte 07 but not one holding 08.
  EXPECT_TRUE(yes("GRCHAR", {s("a\x07")}));
  EXPECT_FALSE(yes("GRCHAR", {s("a\x08")}));
}

TEST_F(StringFunctionsTest, TranscriptionTable) {
  // Table 1 maps each high byte on its own; z has no pair and passes through as 7A.
  EXPECT_EQ(hex(text("TRANSCR", {s("\x80\xAF\x14\xF0\xFFz"), xb::num(1)})), "C0 EF A0 B1 BF 7A");
  EXPECT_EQ(hex(text("TRANSCR", {s("\xC0\xA0\xB2"), xb::num(2)})), "80 14 BA");  // B2 twice: the first pair wins
  // Bytes between <F and </F> are left untranslated: the 80 there stays, while the 80s outside
  // become C0.
  EXPECT_EQ(text("TRANSCR", {s("\x80<F\x80</F>\x80"), xb::num(1)}), "\xC0<F\x80</F>\xC0");
  EXPECT_EQ(text("TRANSCR", {s(""), xb::num(1)}), "");
}

TEST_F(StringFunctionsTest, VowelAtPosition) {
  // A negative position counts from the end: -1 is the last letter, d in "word" and a in "worda".
  EXPECT_FALSE(yes("VOC", {s("word"), xb::num(-1)}));
  EXPECT_TRUE(yes("VOC", {s("worda"), xb::num(-1)}));
  EXPECT_TRUE(yes("VOC", {s("word"), xb::num(2)}));
  EXPECT_TRUE(yes("VOC", {s("w\xEF"), xb::num(2)}));
  // Outside the text there is no vowel (nor at position 0).
  EXPECT_FALSE(yes("VOC", {s("word"), xb::num(5)}));
  EXPECT_FALSE(yes("VOC", {s("a"), xb::num(-2)}));
  EXPECT_FALSE(yes("VOC", {s("a"), xb::num(0)}));
  EXPECT_FALSE(yes("VOC", {s(""), xb::num(1)}));
}

TEST_F(StringFunctionsTest, SearchingAndCutting) {
  // The second argument is a comma-separated list of parts to remove; here -, and ' all go.
  EXPECT_EQ(text("EXTRACT", {s("a-b'c"), s("-,'")}), "abc");
  EXPECT_EQ(text("EXTRACT", {s("a-b'c"), s(",-")}), "a-b'c");     // a list starting with the delimiter
  EXPECT_EQ(text("EXTRACT", {s("a-b'c"), s("-,,'")}), "ab'c");    // an empty item ends the list
  // A third argument replaces the comma as the list's separator, so "--;x" lists "--" and "x".
  EXPECT_EQ(text("EXTRACT", {s("a--b"), s("--;x"), s(";")}), "ab");
  xb::Item result;
  // Passed by reference with a fourth argument true, the variable itself is changed to "abc" and
  // the call answers nil.
  EXPECT_EQ(call_ref("EXTRACT", s("a-b'c"), {s("-,'"), xb::Item(), xb::lgc(true)}, &result).asString(), "abc");
  EXPECT_TRUE(result.isNil());

  // The answer keeps the input's length, with the matched bytes turned into commas: B0 A2 here,
  // which stands under the lead byte 01 written once before B0 A1, becomes 2C 2C.
  EXPECT_EQ(hex(text("EXTR_DBCS", {s("\x01\xB0\xA1\xB0\xA2"), s("\x01\xB0\xA2")})), "01 B0 A1 2C 2C");
  EXPECT_EQ(hex(text("EXTR_DBCS", {s("\x01\xB0\xA1" "a"), s("\x01\xB0\xA1")})), "2C 2C 2C 61");

  // The answer is the 1-based position of the first byte in the range 80..9F (85 at 3), and 0 when
  // none is.
  EXPECT_EQ(number("CHARSTART", {s("ab\x85" "c"), xb::num(0x80), xb::num(0x9F)}), 3);
  EXPECT_EQ(number("CHARSTART", {s("abc"), xb::num(0x80), xb::num(0x9F)}), 0);
  // The search starts at position 4 and the answer counts from there: c is the third byte of "abc"
  // starting at 4. No match gives -1.
  EXPECT_EQ(number("BEGINAT", {s("abcabc"), s("c"), xb::num(4)}), 3);
  EXPECT_EQ(number("BEGINAT", {s("abcabc"), s("x"), xb::num(1)}), -1);
  // Matches may overlap: "aa" is found at positions 1 and 2 of "aaa". A number as the pattern
  // counts nothing.
  EXPECT_EQ(number("HOWMANY", {s("aaa"), s("aa")}), 2);
  EXPECT_EQ(number("HOWMANY", {s("aaa"), xb::num(1)}), 0);
  EXPECT_EQ(number("IIN", {s("hello"), s("l"), s("e"), xb::num(3)}), 2);
  EXPECT_EQ(number("IIN", {s("hello"), s("z")}), 0);
  EXPECT_TRUE(yes("ENDS", {s("hello"), s("x"), s("llo")}));
  EXPECT_FALSE(yes("ENDS", {s("hello"), s("hel")}));
  EXPECT_TRUE(yes("STARTS", {s("hello"), s("x"), s("hel")}));
  EXPECT_EQ(text("RDELETE", {s("abc  \r"), s(" \r")}), "abc");
  // From position 4, SUBSTR_TO gives an empty text where BYTE_SUBSTR_TO gives "cd".
  EXPECT_EQ(text("SUBSTR_TO", {s("ab;cd"), xb::num(1), s(";")}), "ab");
  EXPECT_EQ(text("BYTE_SUBSTR_TO", {s("ab;cd;"), xb::num(4), s(";")}), "cd");
  EXPECT_EQ(text("SUBSTR_TO", {s("ab;cd"), xb::num(4), s(";")}), "");

  xb::Item arr = xb::Item::array(2);
  // The array passed by value is filled all the same, so the call reaches the caller's array; only
  // its two slots are filled.
  EXPECT_EQ(number("STRTOARR", {arr, s("a;b;c;d"), s(";")}), 7);
  EXPECT_EQ(arr.elements()[0].asString(), "a");
  EXPECT_EQ(arr.elements()[1].asString(), "b");
  xb::Item three = xb::Item::array(3);
  call("STRTOARR", {three, s("a;b"), s(";")});
  EXPECT_EQ(three.elements()[0].asString(), "a");
  // A piece needs a delimiter after it to be stored, so "b" is not placed.
  EXPECT_TRUE(three.elements()[1].isNil());  // the last piece has no delimiter
}

TEST_F(StringFunctionsTest, CaseInPlaceAndBitSets) {
  EXPECT_EQ(call_ref("REFUPPER", s("ab\xA0\x01\xE0"), {}).asString(), "AB\x80\x01\x90");
  EXPECT_EQ(hex(call_ref("ORBIT", s("\x80\x01"), {s("\x01")}).asString()), "81 01");
  EXPECT_EQ(hex(call_ref("ORBIT", s("\x01"), {s("\x80\x02")}).asString()), "81 02");
  EXPECT_EQ(hex(call_ref("ADDBIT", s("\xFF"), {s("\x0F\xF0")}).asString()), "0F F0");
  // Bits count from the top bit of the first byte: 40 is bit 1 and the 01 of the second byte is
  // bit 15. The answer is the next set bit after the given one, 0 when there is none.
  EXPECT_EQ(number("FINDNEXT", {s("\x40\x01"), xb::num(0)}), 1);
  EXPECT_EQ(number("FINDNEXT", {s("\x40\x01"), xb::num(1)}), 15);
  EXPECT_EQ(number("FINDNEXT", {s("\x40\x01"), xb::num(15)}), 0);
  EXPECT_EQ(number("FINDNEXT", {s("\x80"), xb::num(-1)}), 0);  // bit 0 found, and 0 also means none
}

TEST_F(StringFunctionsTest, UnicodeConversions) {
  // The standard fonts give the high bytes their characters, e.g. 86 as U+0416 and 80 as U+0410.
  load_standard_fonts();
  // UCS2 writes each character little-endian: U+0416 as 16 04, a as 61 00.
  EXPECT_EQ(hex(text("UCS2", {s("\x86" "a")})), "16 04 61 00");
  EXPECT_EQ(hex(text("UCS2_7BIT", {s("ab")})), "61 00 62 00");
  EXPECT_EQ(text("UTF8", {xb::num(0x80)}), "А");
  // The three bytes 01 B0 A1 read as U+4E00; the 7F leaves nothing in the answer.
  EXPECT_EQ(text("UTF8", {s("\x01\xB0\xA1\x7F\x80")}), "\u4E00А");
  EXPECT_EQ(text("UTF8", {xb::lgc(true)}), "");
  EXPECT_EQ(hex(text("UTF8_TO_LXM", {s("Жa")})), "86 61");
  EXPECT_EQ(text("UTF8", {s("")}), "");
}

TEST_F(StringFunctionsTest, ProcessAndProgramFunctions) {
  EXPECT_EQ(number("GETPID", {}), static_cast<int64_t>(::getpid()));
  EXPECT_EQ(text("APPNAME", {xb::lgc(false)}), "text_tests");
  EXPECT_TRUE(text("NORMAPPNAME", {xb::lgc(true)}).ends_with("/tests/text_tests"));

  // DIRCH changes the directory of the whole process, so the old one is put back at the end. The
  // comparison is against the canonical path, since current_path reports the resolved directory.
  const std::filesystem::path before = std::filesystem::current_path();
  EXPECT_TRUE(yes("DIRCH", {s(temp(""))}));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(temp("")));
  EXPECT_FALSE(yes("DIRCH", {s(temp("missing"))}));
  std::filesystem::current_path(before);
}

TEST_F(StringFunctionsTest, CRunStartsAProgramWithoutAShell) {
  // The ";" would end a command in a shell; here it is part of an argument.
  xb::Item pid = call("C_RUN", {s("touch " + temp("one") + ";touch " + temp("two"))});
  ASSERT_TRUE(pid.isNumeric());
  EXPECT_GT(pid.asInt(), 0);
  // C_RUN answers with the process id without waiting, so the test polls for up to 200 × 10 ms for
  // the second file.
  for (int i = 0; i < 200 && !std::filesystem::exists(temp("two")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(temp("one;touch")));
  EXPECT_TRUE(std::filesystem::exists(temp("two")));
  EXPECT_FALSE(std::filesystem::exists(temp("one")));

  EXPECT_FALSE(yes("C_RUN", {s(temp("no-such-program"))}));
  // An unclosed quote makes C_RUN answer false, as a program that cannot be found does.
  EXPECT_FALSE(yes("C_RUN", {s("echo 'unclosed")}));
  EXPECT_TRUE(xb::Registry::global().find("C_RUN")->flags & xb::kSideEffect);
}

TEST_F(StringFunctionsTest, FReadReadsThroughFileHandles) {
  const std::string path = write("data.txt", "abcdef");
  xb::Item h = call("FOPEN", {s(path)});
  ASSERT_GT(h.asInt(), 0);
  // Reads continue from where the handle stands: 3 bytes, none for a count of 0, then the 3 left
  // when 10 are asked for, then nothing at the end.
  EXPECT_EQ(text("F_READ", {h, xb::num(3)}), "abc");
  EXPECT_EQ(text("F_READ", {h, xb::num(0)}), "");
  EXPECT_EQ(text("F_READ", {h, xb::num(10)}), "def");
  EXPECT_EQ(text("F_READ", {h, xb::num(10)}), "");
  call("FCLOSE", {h});
  // After FCLOSE the handle reads as an empty text.
  EXPECT_EQ(text("F_READ", {h, xb::num(3)}), "");
}

}  // namespace
}  // namespace lexmere::text::testing
