// The record clipboard: its text form, the text read back, and pasting
// records and cells into tables.
#include "dbwin/record_clipboard.h"
#include "dbwin/script_calls.h"
#include "dbwin_test_env.h"
#include "../runtime/core/lxrun_process.h"

namespace lexmere::dbwin::test {
namespace {

using xb::Item;

std::string hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

class RecordClipboardTest : public DbwinTest {
 protected:
  void SetUp() override {
    DbwinTest::SetUp();
    record_clipboard() = Item::array();
  }
  void TearDown() override {
    record_clipboard() = Item::array();
    DbwinTest::TearDown();
  }
  std::vector<std::string> column(int field) {
    std::vector<std::string> values;
    for (long r = 1; r <= eval("RECCOUNT()").asInt(); ++r) {
      eval("DBGOTO(" + std::to_string(r) + ")");
      values.push_back(std::string(trim_blanks(edit_text(eval("FIELDGET(" + std::to_string(field) + ")")))));
    }
    return values;
  }
};

TEST_F(RecordClipboardTest, TextFormsAndReadingThemBack) {
  std::string file = makeTable("a.dbf", "KEY,C,3:NUM,N,3:", {{xb::str("ab"), xb::num(7)}, {xb::str("c"), xb::num(12)}});
  eval("LXUSE('" + file + "', 1)");
  eval("LX_CLIPBOARD_ADD_RECORD(1)");
  eval("LX_CLIPBOARD_ADD_RECORD(2)");
  EXPECT_EQ(hex(eval("LX_CLIPBOARD_TEXT()").asString()),
            hex("KEY ab   NUM 7  \r\nKEY c    NUM 12  "));
  eval("LX_CLIPBOARD_ADD_RECT(1, 2, {2, 1})");
  std::string cells = eval("LX_CLIPBOARD_TEXT()").asString();
  EXPECT_EQ(hex(cells), hex("\x14" "7 \x14" "ab  \r\n\x14" "12 \x14" "c   "));
  // The text form of cells parses back to the values as text.
  record_clipboard_set_cells(cells);
  EXPECT_EQ(record_clipboard_text(), cells);
  EXPECT_EQ(eval("LX_CLIPBOARD()[3][2]").asString(), "c  ");

  struct Case {
    const char* text;
    const char* kind;
    size_t rows;
  } cases[] = {
      {"a\tb\r\nc\td\r\n", "cells", 2},   // a spreadsheet's lines
      {"a\tb\n\n\nc\td", "cells", 2},     // empty lines add nothing
      {"a\tb\r\nplain line\r\n", "text", 2},
      {"", "cells", 0},
  };
  for (const Case& c : cases) {
    record_clipboard_set_cells(c.text);
    EXPECT_EQ(eval("LX_CLIPBOARD()[1]").asString(), c.kind) << c.text;
    EXPECT_EQ(record_clipboard().arrayLen(), c.rows + 1) << c.text;
  }
  record_clipboard_set_cells("a\tb\r\nplain line\r\n");
  EXPECT_EQ(eval("LX_CLIPBOARD()[2]").asString(), "a\tb");
}

// What another program is given: the values' notes after all the rows,
// numbered on, so that no note stands inside a row, and each row one line
// (a value's line ends as blanks); one cell is its value as stored.
TEST_F(RecordClipboardTest, DocumentKeepsTheValuesNotesAfterTheRows) {
  const std::string noted = "\\Bwater\\b\x1e" "1\x1f here\r\n\\N1\\n One note.";
  const std::string two = "a\x1e" "1\x1f b\x1e" "2\x1f\r\n\\N1\\n First.\r\n\\N2\\n Second.";
  record_clipboard() = xb::makeArray({xb::str("cells"), xb::makeArray({xb::str(noted)})});
  EXPECT_EQ(record_clipboard_document(), noted);
  record_clipboard() = xb::makeArray({xb::str("cells"), xb::makeArray({xb::str(noted), xb::str("two\r\nlines")}),
                                      xb::makeArray({xb::str(two), xb::str("x")})});
  EXPECT_EQ(hex(record_clipboard_document()),
            hex("\x14\\Bwater\\b\x1e" "1\x1f here \x14two lines \r\n\x14" "a\x1e" "2\x1f b\x1e" "3\x1f \x14x \r\n"
                "\\N1\\n One note.\r\n\\N2\\n First.\r\n\\N3\\n Second."));
  // The text form the views paste back from keeps the values as they are.
  EXPECT_NE(record_clipboard_text().find(noted), std::string::npos);
}

TEST_F(RecordClipboardTest, PastedRecordsFillTheFieldsOfTheirNames) {
  std::string from = makeTable("a.dbf", "KEY,C,4:GLOSS,C,8:NUM,N,3:",
                               {{xb::str("k1"), xb::str("g1"), xb::num(1)}, {xb::str("k2"), xb::str("g2"), xb::num(2)}});
  std::string to = makeTable("b.dbf", "NUM,C,4:OTHER,C,4:KEY,C,4:",
                             {{xb::str("1"), xb::str("o1"), xb::str("x1")}, {xb::str("2"), xb::str("o2"), xb::str("x2")}});
  eval("LXUSE('" + from + "', 1)");
  eval("LX_CLIPBOARD_CLEAR()");
  eval("LX_CLIPBOARD_ADD_RECORD(1)");
  eval("LX_CLIPBOARD_ADD_RECORD(2)");
  eval("LXUSE('" + to + "', 1)");
  eval("DBGOTO(2)");
  ASSERT_TRUE(eval("LX_CLIPBOARD_PASTE_INSERT({1, 2, 3}, 1)").asLogical());
  EXPECT_EQ(eval("RECNO()").asInt(), 2);
  EXPECT_EQ(column(1), (std::vector<std::string>{"1", "1", "2", "2"}));  // numbers written as text
  EXPECT_EQ(column(2), (std::vector<std::string>{"o1", "", "", "o2"}));
  EXPECT_EQ(column(3), (std::vector<std::string>{"x1", "k1", "k2", "x2"}));
  // The first row alone into the current record.
  eval("DBGOTO(4)");
  ASSERT_TRUE(eval("LX_CLIPBOARD_PASTE_RECORD()").asLogical());
  EXPECT_EQ(column(3)[3], "k1");
}

TEST_F(RecordClipboardTest, CellsFillFromTheCurrentRecordAndAppendPastTheEnd) {
  std::string file = makeTable("t.dbf", "A,C,4:B,N,4:",
                               {{xb::str("a1"), xb::num(1)}, {xb::str("a2"), xb::num(2)}});
  eval("LXUSE('" + file + "', 1)");
  eval("DBGOTO(2)");
  // Three rows into fields B and A; a third cell has no field.
  record_clipboard_set_cells("5\tx\textra\r\nnot a number\ty\r\n7\tz\r\n");
  ASSERT_TRUE(eval("LX_CLIPBOARD_PASTE_CELLS({2, 1})").asLogical());
  EXPECT_EQ(eval("RECNO()").asInt(), 2);
  EXPECT_EQ(column(1), (std::vector<std::string>{"a1", "x", "y", "z"}));
  EXPECT_EQ(column(2), (std::vector<std::string>{"1", "5", "0", "7"}));
  // Text pasted as one value into the current column's field.
  record_clipboard_set_cells("first line\nsecond line");
  eval("DBGOTO(1)");
  ASSERT_TRUE(eval("LX_CLIPBOARD_PASTE_INSERT({1, 2}, 1)").asLogical());
  EXPECT_EQ(eval("RECCOUNT()").asInt(), 4);
  EXPECT_EQ(column(1)[0], "firs");
}

TEST_F(RecordClipboardTest, ThroughLxrun) {
  lxtest::LxrunResult r = lxtest::runLxrun(
      {"-e", "LX_CLIPBOARD_SET_CELLS(CHR(20) + 'a ' + CHR(20) + 'b ' + CHR(13) + CHR(10) + 'c' + CHR(9) + 'd')", "-e",
       "LEN(LX_CLIPBOARD())", "-e", "LX_CLIPBOARD()[2][2] + LX_CLIPBOARD()[3][1]", "-e", "LX_CLIPBOARD_CLEAR()", "-e",
       "LEN(LX_CLIPBOARD())", "-e", "LX_CLIPBOARD_PASTE_INSERT({1}, 1)"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "NIL\n         3\nbc\nNIL\n         0\n.F.\n");
}

}  // namespace
}  // namespace lexmere::dbwin::test
