// DLMCOPY, SDFCOPY, DBFCOPY and the helpers CSV_BUILD_RECORD,
// ESCAPE_ASCII_MARKS and CALC_MAX_LEN.
#include <filesystem>

#include "export_test_env.h"
#include "procs/export_functions.h"
#include "runtime/core/macro.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rtl/dates.h"

namespace lexmere::procs::test {
namespace {

using xb::Item;

// Fixture for DLMCOPY, SDFCOPY, DBFCOPY and the script helpers; it adds a two-record source table
// and a DLMCOPY runner to the shared export environment.
class TextExportTest : public ExportTest {
 protected:
  // NAME C 6, GLOSS V, N N 4.1 with two records.
  std::string two_records() {
    // The GLOSS values hold a caret and all three line ends (CR LF, LF, lone CR), so escape_marks
    // and one_line change the output. The byte 0x80 comes out as U+0410 in UTF-8 and UCS-2, as the
    // expected strings below show. N is 4.1, so 1.5 and -2 are written as 1.5 and -2.0.
    return make_table("two.dbf",
                      {{xb::str("NAME"), xb::str("C"), xb::num(6), xb::num(0)},
                       {xb::str("GLOSS"), xb::str("V"), xb::num(6), xb::num(0)},
                       {xb::str("N"), xb::str("N"), xb::num(4), xb::num(1)}},
                      {{xb::str("a\"b"), xb::str("x^y\r\nz\nw\rv"), Item::number(1.5, 4, 1)},
                       {xb::str("c"), xb::str("\x80"), Item::number(-2, 4, 1)}});
  }
  // Every call writes the same out.csv, so each case overwrites the one before, and the returned
  // string is the whole file.
  std::string dlm(DlmCopyArgs args) {
    args.target = path("out.csv");
    EXPECT_TRUE(dlm_copy(args));
    return read_file(path("out.csv"));
  }
};

TEST_F(TextExportTest, DelimitedText) {
  DlmCopyArgs args;
  args.source = two_records();
  // Each case gives the delimiter, the quote, the encoding, and then escape_marks and one_line in
  // that order. The expected text has a header line of field names and CR LF between records, with
  // none after the last one; numbers are never quoted.
  struct Case {
    const char* what;
    std::string delimiter, quote;
    TextEncoding encoding;
    bool escape, one_line;
    std::string expected;
  } cases[] = {
      {"legacy, quotes doubled", ",", "\"", TextEncoding::Legacy, false, false,
       "\"NAME\",\"GLOSS\",\"N\"\r\n\"a\"\"b\",\"x^y\r\nz\nw\rv\",1.5\r\n\"c\",\"\x80\",-2.0"},
      {"no quote: nothing quoted or doubled", "\t", "", TextEncoding::Legacy, false, false,
       "NAME\tGLOSS\tN\r\na\"b\tx^y\r\nz\nw\rv\t1.5\r\nc\t\x80\t-2.0"},
      {"UTF-8, marks combining", ",", "\"", TextEncoding::Utf8, false, false,
       "\"NAME\",\"GLOSS\",\"N\"\r\n\"a\"\"b\",\"x\u0302y\r\nz\nw\rv\",1.5\r\n\"c\",\"\u0410\",-2.0"},
      {"UTF-8, marks plain, one line", ",", "\"", TextEncoding::Utf8, true, true,
       "\"NAME\",\"GLOSS\",\"N\"\r\n\"a\"\"b\",\"x^y z w v\",1.5\r\n\"c\",\"\u0410\",-2.0"},
  };
  // args is reused across the cases, so every case sets all five options itself.
  for (const Case& c : cases) {
    args.delimiter = c.delimiter;
    args.quote = c.quote;
    args.encoding = c.encoding;
    args.escape_marks = c.escape;
    args.one_line = c.one_line;
    EXPECT_EQ(dlm(args), c.expected) << c.what;
  }
  // UCS-2: UTF-16LE without a byte-order mark.
  args.delimiter = ";";
  args.quote = "";
  args.encoding = TextEncoding::Ucs2;
  args.escape_marks = false;
  args.one_line = true;
  const std::string units = dlm(args);
  const std::u16string expected = u"NAME;GLOSS;N\r\na\"b;x\u0302y z w v;1.5\r\nc;\u0410;-2.0";
  // Exactly two bytes per unit proves that no byte-order mark is written. Each unit is rebuilt low
  // byte first, so a big-endian file would fail here.
  ASSERT_EQ(units.size(), expected.size() * 2);
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>(units[2 * i]) | (static_cast<unsigned char>(units[2 * i + 1]) << 8),
              static_cast<int>(expected[i]))
        << "unit " << i;
}

// SDFCOPY opens its source itself. Afterwards the table already open in the current area must
// still be current, open, on the same record, and the only area used.
TEST_F(TextExportTest, LinePerRecordKeepsTheViewsTable) {
  const std::string source = two_records();
  // A view's table in the current work area, on its second record.
  const std::string view = make_table("view.dbf", {{xb::str("A"), xb::str("C"), xb::num(1), xb::num(0)}},
                                      {{xb::str("p")}, {xb::str("q")}});
  xb::rdd::AreaTable& t = xb::rdd::AreaTable::global();
  // Area 1 is selected first so that the checks at the end can expect exactly that area.
  t.select(1);
  ASSERT_TRUE(xb::rdd::useArea(false, "LXMRDD", view, "", true, false));
  t.currentArea()->goTo(2);

  SdfCopyArgs args;
  args.source = source;
  args.target = path("out.txt");
  std::vector<long> init;
  // Each copy calls init once, with 2 as its first argument, so after both copies init is {2, 2}.
  args.progress.init = block([&](std::span<const Item> a) {
    init.push_back(static_cast<long>(a[0].asInt()));
    return Item();
  });
  // One line per record: the line breaks inside a value become blanks.
  ASSERT_TRUE(sdf_copy(args));
  // NAME is C 6: "a\"b" is padded to six characters and followed by one separating blank, which
  // gives four blanks; "c" gets six. The line breaks in GLOSS each become one blank.
  EXPECT_EQ(read_file(path("out.txt")), "a\"b    x^y z w v 1.5\r\nc      \x80 -2.0");
  // With names on, each value is preceded by its field name and a blank; the padded width is kept.
  args.names = true;
  ASSERT_TRUE(sdf_copy(args));
  EXPECT_EQ(read_file(path("out.txt")), "NAME a\"b    GLOSS x^y z w v N 1.5\r\nNAME c      GLOSS \x80 N -2.0");
  EXPECT_EQ(init, (std::vector<long>{2, 2}));

  // These checks run after both copies, so each copy must restore the work area as it found it.
  EXPECT_EQ(t.current(), 1);
  ASSERT_NE(t.currentArea(), nullptr) << "the view's table is still open";
  EXPECT_EQ(t.currentArea()->recNo(), 2u);
  EXPECT_EQ(t.usedAreas(), std::vector<int>{1});
}

// Dates keep their century in the text exports: the date format's two
// digits would read 1900 back as 2000. A blank date is written as nothing.
TEST_F(TextExportTest, DatesWithTheirCentury) {
  // Item::date(0) is the blank date in the third record.
  const std::string source = make_table(
      "dates.dbf", {{xb::str("D"), xb::str("D"), xb::num(8), xb::num(0)}, {xb::str("T"), xb::str("C"), xb::num(1), xb::num(0)}},
      {{Item::date(xb::julianFromDtos("20241231")), xb::str("a")},
       {Item::date(xb::julianFromDtos("19000101")), xb::str("b")},
       {Item::date(0), xb::str("c")}});
  DlmCopyArgs dlm_args;
  dlm_args.source = source;
  // With default options, dates are written unquoted as YYYY-MM-DD while the character field T is
  // quoted. The blank date leaves only the delimiter, as in ",\"c\"".
  EXPECT_EQ(dlm(dlm_args), "\"D\",\"T\"\r\n2024-12-31,\"a\"\r\n1900-01-01,\"b\"\r\n,\"c\"");
  SdfCopyArgs sdf_args;
  sdf_args.source = source;
  sdf_args.target = path("out.txt");
  sdf_args.names = true;
  // With names on, the blank date gives "D", a blank, the empty value, then the separator: "D  T
  // c".
  ASSERT_TRUE(sdf_copy(sdf_args));
  EXPECT_EQ(read_file(path("out.txt")), "D 2024-12-31 T a\r\nD 1900-01-01 T b\r\nD  T c");
}

// An encoding DLMCOPY does not know is refused with its name: no file is
// written in the legacy code page under that name.
TEST_F(TextExportTest, DelimitedTextInAnUnknownEncodingIsRefused) {
  const std::string source = two_records();
  const std::string target = path("ebcdic.csv");
  // The fifth argument is the encoding name. The call goes through the macro evaluator, as a
  // script would call it.
  EXPECT_FALSE(xb::macro::eval("DLMCOPY('" + source + "', '" + target + "', ',', '\"', 'EBCDIC')").asLogical());
  EXPECT_FALSE(std::filesystem::exists(target));
  // Exactly one message is shown, and it names the refused encoding and the three known ones.
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, "DLMCOPY: unknown encoding \"EBCDIC\" (Legacy Lexmere, UTF-8 or UCS-2)");
}

// DBFCOPY turns each field into a C field. NAME keeps its 4, the V field GLOSS takes its longest
// value (10), the memo's 300 characters are cut to max_length 255, and EMPTY, which has no values,
// becomes C1.
TEST_F(TextExportTest, PlainDbfWidths) {
  const std::string source = make_table("w.dbf",
                                        {{xb::str("NAME"), xb::str("C"), xb::num(4), xb::num(0)},
                                         {xb::str("GLOSS"), xb::str("V"), xb::num(6), xb::num(0)},
                                         {xb::str("NOTE"), xb::str("M"), xb::num(10), xb::num(0)},
                                         {xb::str("EMPTY"), xb::str("V"), xb::num(6), xb::num(0)}},
                                        {{xb::str("a"), xb::str("0123456789"), xb::str("memo text")},
                                         {xb::str("b"), xb::str("xy"), xb::str(std::string(300, 'm'))}});
  DbfCopyArgs args;
  args.source = source;
  args.target = path("plain");  // ".dbf" is added
  args.max_length = 255;
  ASSERT_TRUE(dbf_copy(args));
  // The copy is opened with the plain "DBF" driver, so it must be readable without the system's
  // own driver.
  ASSERT_TRUE(xb::rdd::useArea(true, "DBF", path("plain.dbf"), "", true, true));
  xb::rdd::WorkArea& area = *xb::rdd::AreaTable::global().currentArea();
  std::vector<std::string> structure;
  for (const auto& f : area.fields()) structure.push_back(f.name + " " + f.type + std::to_string(f.len));
  EXPECT_EQ(structure, (std::vector<std::string>{"NAME C4", "GLOSS C10", "NOTE C255", "EMPTY C1"}));
  area.goTo(2);
  EXPECT_EQ(area.getValue(3).asString(), std::string(255, 'm')) << "cut at the cap";
  xb::rdd::AreaTable::global().close(xb::rdd::AreaTable::global().current());

  // bStep answering .F. ends the copy; the records copied so far are kept.
  int calls = 0;
  // The first call makes calls 1 and answers .T.; the second makes it 2 and answers .F. The copy
  // stops there with one record, yet dbf_copy still answers true.
  args.progress.step = block([&](std::span<const Item>) { return xb::lgc(++calls < 2); });
  ASSERT_TRUE(dbf_copy(args));
  ASSERT_TRUE(xb::rdd::useArea(true, "DBF", path("plain.dbf"), "", true, true));
  EXPECT_EQ(xb::rdd::AreaTable::global().currentArea()->recCount(), 1u);
  xb::rdd::AreaTable::global().closeAll();

  // A length outside 1 ... 65519 is refused with a message.
  args.max_length = 0;
  EXPECT_FALSE(dbf_copy(args));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_NE(shown()[0].text.find("65519"), std::string::npos);
}

// CALC_MAX_LEN, CSV_BUILD_RECORD and ESCAPE_ASCII_MARKS are reached through call() on the table
// open in the current area.
TEST_F(TextExportTest, ScriptHelpers) {
  make_table("h.dbf",
             {{xb::str("NAME"), xb::str("C"), xb::num(4), xb::num(0)},
              {xb::str("GLOSS"), xb::str("V"), xb::num(6), xb::num(0)},
              {xb::str("NOTE"), xb::str("M"), xb::num(10), xb::num(0)},
              {xb::str("F"), xb::str("L"), xb::num(1), xb::num(0)}},
             {{xb::str("a'"), xb::str("ab"), xb::str("12345"), xb::lgc(true)},
              {xb::str("b"), xb::str("abcdef"), xb::str(""), xb::lgc(false)}});
  ASSERT_TRUE(xb::rdd::useArea(true, "LXMRDD", path("h.dbf"), "", true, true));
  xb::rdd::WorkArea& area = *xb::rdd::AreaTable::global().currentArea();

  auto lengths = [](const Item& a) {
    std::vector<long> out;
    for (const Item& e : a.elements()) out.push_back(static_cast<long>(e.asInt()));
    return out;
  };
  area.goTo(2);
  // Only the V and M fields are measured; the C and L fields give 0. GLOSS's longest value is
  // "abcdef" (6) and NOTE's is "12345" (5). With a cap of 3 both become 3.
  EXPECT_EQ(lengths(call("CALC_MAX_LEN", {xb::num(100)})), (std::vector<long>{0, 6, 5, 0}));
  EXPECT_EQ(lengths(call("CALC_MAX_LEN", {xb::num(3)})), (std::vector<long>{0, 3, 3, 0}));
  // The area was on record 2 before the calls; CALC_MAX_LEN leaves it on record 1.
  EXPECT_EQ(area.recNo(), 1u);

  // This runs on record 1. "a'" is trimmed from C4, quoted, and its quote doubled, giving 'a'''.
  // The logical .T. becomes an unquoted Y.
  EXPECT_EQ(call("CSV_BUILD_RECORD", {xb::str(";"), xb::str("'")}).asString(), "'a''';'ab';'12345';Y");
  // Each of ^, _ and ~ is replaced by its code point in {U+XXXX} form; other characters pass
  // unchanged.
  EXPECT_EQ(call("ESCAPE_ASCII_MARKS", {xb::str("a^b_c~")}).asString(), "a{U+005E}b{U+005F}c{U+007E}");
}

}  // namespace
}  // namespace lexmere::procs::test
