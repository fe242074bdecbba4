// The text procedures over small texts written by the tests.
#include "export_test_env.h"
#include "procs/text_procedures.h"
#include "procs/text_words.h"

namespace lexmere::procs::test {
namespace {

class TextProceduresTest : public ExportTest {
 protected:
  std::string last_message() const { return shown().empty() ? std::string() : shown().back().text; }
};

TEST_F(TextProceduresTest, ColumnsSetsBlocksSideBySide) {
  write_file(path("in.txt"), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
  ASSERT_TRUE(columns(path("in.txt"), path("out.txt"), 2, 80, 3));
  std::string expected;
  for (const char* pair : {"14", "25", "36"})
    expected += "\x14" + std::string(1, pair[0]) + std::string(39, ' ') + "\x14" + pair[1] + std::string(39, ' ') + "\r\n";
  EXPECT_EQ(read_file(path("out.txt")), expected);

  // Two pages of two rows in three columns; cells past the last line are
  // blank, a long line is cut to the width (10 / 3 = 3).
  write_file(path("in.txt"), "abcdef\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n");
  ASSERT_TRUE(columns(path("in.txt"), path("out.txt"), 3, 10, 2));
  EXPECT_EQ(read_file(path("out.txt")),
            "\x14" "abc\x14" "c  \x14" "e  \r\n"
            "\x14" "b  \x14" "d  \x14" "f  \r\n"
            "\x14" "g  \x14" "   \x14" "   \r\n");
}

TEST_F(TextProceduresTest, ColumnsRefusesWhatWouldNeverEndOrOverwriteTheSource) {
  write_file(path("in.txt"), "line\r\n");
  write_file(path("out.txt"), "kept");
  const struct {
    std::string source, target;
    long columns, length;
    std::string message;
  } cases[] = {
      {path("in.txt"), path("out.txt"), 0, 3,
       "The number of columns and the page length must be at least 1!"},
      {path("in.txt"), path("out.txt"), 2, 0,
       "The number of columns and the page length must be at least 1!"},
      {path("none.txt"), path("out.txt"), 2, 3, "Source could not be opened!"},
      {path("in.txt"), path("in.txt"), 2, 3,
       "Cannot write " + path("in.txt") + ": it is the source " + path("in.txt") +
           " itself; nothing was written"},
      {path("in.txt"), path("nofolder/out.txt"), 2, 3, "Target could not be created!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_FALSE(columns(c.source, c.target, c.columns, 80, c.length));
    EXPECT_EQ(last_message(), c.message);
  }
  EXPECT_EQ(read_file(path("out.txt")), "kept");
  EXPECT_EQ(read_file(path("in.txt")), "line\r\n");
}

TEST_F(TextProceduresTest, SubjindexListsEachPageOnce) {
  write_file(path("terms.lst"), "house\r\ncat  3\r\ndog  15\r\nzebra\r\n");
  // Pages 5, 6 and 7, the last without a form feed: "house" twice on 5, at
  // the start of 6; "cat" only inside a word on 6, after "[" on 7.
  write_file(path("book.txt"), "The house, a dog house.\x0C" "housecat\x0C" "[cat] ze\x1F" "bra");
  ASSERT_TRUE(subjindex(path("terms.lst"), path("book.txt"), 5, false, Progress{}));
  EXPECT_EQ(read_file(path("terms.lst")), "house  5,6\r\ncat  3,7\r\ndog  15,5\r\nzebra  7\r\n");

  write_file(path("upper.lst"), "HOUSE\r\n");
  ASSERT_TRUE(subjindex(path("upper.lst"), path("book.txt"), 1, true, Progress{}));
  EXPECT_EQ(read_file(path("upper.lst")), "HOUSE  1,2\r\n");

  EXPECT_FALSE(subjindex(path("none.lst"), path("book.txt"), 1, false, Progress{}));
  EXPECT_EQ(last_message(), "File not found!");
  EXPECT_FALSE(subjindex(path("upper.lst"), path("book.txt"), 0, false, Progress{}));
  EXPECT_EQ(read_file(path("upper.lst")), "HOUSE  1,2\r\n");
}

// A hyphen before any of the three line ends joins the halves of its word
// and takes the line end with it, no more.
TEST_F(TextProceduresTest, LineEndHyphensOfEveryLineEnd) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  } cases[] = {
      {"hyph-\r\nated x", {"hyphated", "x"}},
      {"hyph-\rated x", {"hyphated", "x"}},
      {"hyph-\nated x", {"hyphated", "x"}},
      {"a - b\r\nend-", {"a", "-", "b", "end-"}},
  };
  for (const Case& c : cases) {
    WordReader reader([&](long offset, long count) { return c.text.substr(size_t(offset), size_t(count)); },
                      static_cast<long>(c.text.size()));
    std::vector<std::string> words;
    long offset = 0;
    for (std::string w; !(w = reader.next(offset)).empty();) words.push_back(w);
    EXPECT_EQ(words, c.words) << c.text;
  }
}

TEST_F(TextProceduresTest, TextProceduresThroughLxrun) {
  write_file(path("in.txt"), "a\r\nb\r\n");
  int status = -1;
  const std::string out = run({LEXMERE_LXRUN, "-e", "COLUMNS('" + path("in.txt") + "', '" + path("out.txt") + "', 2, 4, 1)"},
                              &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "NIL\n");
  EXPECT_EQ(read_file(path("out.txt")), "\x14" "a \x14" "b \r\n");

  write_file(path("words.txt"), "one  two-\r\nthree\x1A");
  write_file(path("list.txt"), "two\r\n");
  const std::string words =
      run({LEXMERE_LXRUN, "-e", "h := FOPEN('" + path("words.txt") + "')", "-e", "n := 0", "-e", "READWORD(h, @n, 16)", "-e", "n",
           "-e", "READWORD(h, @n, 16)", "-e", "READWORD(h, @n, 16)", "-e", "n := 5", "-e", "READWORD(h, @n, 16, .T.)",
           "-e", "SUBJINDEX('" + path("list.txt") + "', '" + path("words.txt") + "', 3, .F.)", "-e", "RUSLET(CHR(224))",
           "-e", "RUSLET('a')", "-e", "SUSETOP('" + path("none.dbf") + "')"},
          &status);
  EXPECT_EQ(split(words, '\n'), (std::vector<std::string>{"         5", "         0", "one", "         4", "twothree", "",
                                                          "         5", "two-", ".T.", ".T.", ".F.", ""}))
      << words;
  EXPECT_EQ(read_file(path("list.txt")), "two  3\r\n");
}

// COLUMNS, SUBJINDEX and LANGINDEX over UTF-8 texts: a letter counts as
// one character of the internal text, and what they write into text files
// is UTF-8 again (the byte-order mark kept), into tables the internal text.
TEST_F(TextProceduresTest, TextProceduresReadUtf8AsTheInternalText) {
  const std::string bom = "\xEF\xBB\xBF";
  write_file(path("in.txt"), bom + "Дом\r\nлес\r\n");
  write_file(path("terms.lst"), "лес\r\n");
  write_file(path("book.txt"), "Большой дом.\x0C" "Тёмный лес.");
  write_file(path("cited.txt"), "Russian \\Iлес\\i");
  int status = -1;
  const std::string out =
      run({LEXMERE_LXRUN, "-e", "COLUMNS('" + path("in.txt") + "', '" + path("out.txt") + "', 2, 10, 1)", "-e",
           "SUBJINDEX('" + path("terms.lst") + "', '" + path("book.txt") + "', 1, .F.)", "-e",
           "LANGINDEX({'" + path("cited.txt") + "', '\\I', '\\i', 1, '" + path("index.dbf") + "'})", "-e",
           "DBUSEAREA(.T.,, '" + path("index.dbf") + "'), TRIM(WORD) == '\\I' + CHR(171) + CHR(165) + CHR(225) + "
           "'\\i' .AND. TRIM(LANGNAME) == 'Russian'"},
          &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "NIL\n.T.\n.T.\n.T.\n");
  // Each cell 5 characters wide: the Cyrillic letters count one each.
  EXPECT_EQ(read_file(path("out.txt")), bom + "\x14" "Дом  \x14" "лес  \r\n");
  EXPECT_EQ(read_file(path("terms.lst")), "лес  2\r\n");
}

}  // namespace
}  // namespace lexmere::procs::test
