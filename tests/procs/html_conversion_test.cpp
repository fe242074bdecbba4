// TOHTML and CVPROC: a marked-up text file as an HTML page, checked byte by
// byte, by lxml and by tidy.
#include <filesystem>

#include "child_deadline.h"
#include "export_test_env.h"
#include "procs/html_conversion.h"
#include "text/lxm_codec.h"

namespace lexmere::procs::test {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

class HtmlTest : public ExportTest {
 protected:
  // A convert folder of the test's own: the CJK font SimSun, and a table
  // of three symbols of font 1 shown in Symbol.
  std::string make_convert_folder() {
    const std::string folder = path("convert");
    std::filesystem::create_directory(folder);
    write_file(folder + "/l2w.cfg", "[fonts]\r\n1=SimSun,GB\r\nsym.lst Symbol,x\r\n");
    write_file(folder + "/sym.lst", "1\x80\xA1=97\r\n1 \x80\xA2* =60\r\n1\x80\xA3x=98\r\n");
    return folder;
  }
};

TEST_F(HtmlTest, EveryRule) {
  const std::string text =
      "Title & <tag>\r\n"
      "\\Iitalic start\r\n"
      "\\Icontinued\\i \\Bbold\\b \\Uu\\u \\Cc\\c x\\Hh\\h y\\Ll\\l\r\n"
      "\r\n"
      "  indented\r\n"
      "a   b    c\r\n"
      "hyphen-\r\n"
      "ated word\r\n"
      "not joined -\r\n"
      "dash-\r\n"
      "123\r\n"
      "\x14one\x14two\r\n"
      "\x14three\x14\x80\xA0\r\n"
      "\x14" "five\x14six\r\n"
      "after\r\n"
      "x\x01\x80\xA1\x01\xD6\xD0y\r\n"
      "\x01\x80\xA2\x01\x80\xA3x\x01\x80\xA9 z\r\n"
      "\\ron\r\n"
      "plain\r\n"
      "\\Roff\r\n"
      "\x14last\r\n";
  write_file(path("page.txt"), text);
  std::vector<long> lines;
  ToHtmlArgs args;
  args.source = path("page.txt");
  args.convert_folder = make_convert_folder();
  args.status = block([&](std::span<const xb::Item> a) {
    lines.push_back(a[0].asInt());
    return xb::Item();
  });
  ASSERT_TRUE(to_html(args));
  const std::string expected =
      "<HTML>\r\n<HEAD>\r\n   <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
      "</HEAD>\r\n<BODY>\r\n"
      "Title &amp; &lt;tag&gt;\r\n"
      "<I>italic start\r\n"
      "continued</I> <B>bold</B> <U>u</U> <FONT SIZE=-1>c</FONT> x<SUP>h</SUP> y<SUB>l</SUB>\r\n"
      "<BR>\r\n"
      "<BR>&nbsp;&nbsp;&nbsp;&nbsp;indented\r\n"
      "a&nbsp;&nbsp;&nbsp;b&nbsp;&nbsp;&nbsp; c\r\n"
      "hyphenated word\r\n"
      "not joined -\r\n"
      "dash-123\r\n"
      "<table BORDER=3 CELLSPACING=3 CELLPADDING=3 >\r\n<tr>\r\n<td>one</td>\r\n<td>two\r\n</td>\r\n</tr>\r\n\r\n"
      "<tr>\r\n<td>three</td>\r\n<td>\u0410\u0430\r\n</td>\r\n</tr>\r\n\r\n"
      "<tr>\r\n<td>five</td>\r\n<td>six\r\n</td>\r\n</tr>\r\n\r\n"
      "</table>\r\nafter\r\n"
      "x<FONT FACE=\"Symbol\">a</FONT><FONT FACE=\"SimSun\">\u4E2D</FONT>&nbsp;y\r\n"
      "<FONT FACE=\"Symbol\">&lt;b?</FONT> z\r\n"
      "<BR>on\r\n"
      "<BR>plain\r\n"
      "off\r\n"
      "<table BORDER=3 CELLSPACING=3 CELLPADDING=3 >\r\n<tr>\r\n<td>last\r\n</td>\r\n</tr>\r\n\r\n"
      "</table>\r\n"
      "</BODY>\r\n</HTML>\r\n";
  EXPECT_EQ(read_file(path("page.htm")), expected);
  EXPECT_EQ(lines.size(), 19u);
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown().back().text, path("page.htm") + " generated.");

  int status = -1;
  const std::string cells = run({kPython, "-c",
                                 "import sys, lxml.html\n"
                                 "d = lxml.html.parse(sys.argv[1])\n"
                                 "for t in d.iter('table'):\n"
                                 "    print('|'.join(','.join(c.text_content().strip() for c in r.iter('td'))"
                                 " for r in t.iter('tr')))\n",
                                 path("page.htm")},
                                &status);
  ASSERT_EQ(status, 0) << cells;
  EXPECT_EQ(cells, "one,two|three,\u0410\u0430|five,six\nlast\n");

  if (!std::filesystem::exists("/usr/bin/tidy")) GTEST_SKIP() << "tidy is not installed";
  run({"tidy", "-e", "-q", "-o", "/dev/null", "-f", path("tidy.txt"), path("page.htm")}, &status);
  EXPECT_LT(status, 2) << read_file(path("tidy.txt"));
}

// Each line ends at its own first line end, whatever the others use; with
// breaking on, every line of a hyphen run gets its "<BR>".
TEST_F(HtmlTest, LineEndsAndHyphenRunsWithBreaking) {
  write_file(path("mixed.txt"), "a\nb\rc\r\n\\ron\r\nfirst-\nsecond\n");
  ToHtmlArgs args;
  args.source = path("mixed.txt");
  args.convert_folder = make_convert_folder();
  ASSERT_TRUE(to_html(args));
  const std::string page = read_file(path("mixed.htm"));
  const std::string body = page.substr(page.find("<BODY>\r\n") + 8);
  EXPECT_EQ(body, "a\r\nb\r\nc\r\n<BR>on\r\n<BR>first<BR>second\r\n</BODY>\r\n</HTML>\r\n");
}

// A run of 50,000 hyphenated lines is joined into one line (it once took a
// call per line, and the machine stack ran out); run in a child so that a
// crash fails the test.
TEST_F(HtmlTest, LongHyphenRunIsOneLine) {
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "ab-\r\n";
  write_file(path("long.txt"), text + "end\r\n");
  const std::string folder = make_convert_folder();
  const lxtest::ChildEnd end = lxtest::run_in_child(
      [&] {
        ToHtmlArgs args;
        args.source = path("long.txt");
        args.convert_folder = folder;
        return to_html(args);
      },
      120);
  ASSERT_TRUE(end.in_time && end.exit_code == 0) << lxtest::describe(end);
  std::string joined;
  for (int i = 0; i < 50000; ++i) joined += "ab";
  const std::string page = read_file(path("long.htm"));
  EXPECT_NE(page.find("<BODY>\r\n" + joined + "end\r\n</BODY>"), std::string::npos);
}

// Every character comes out as itself in a UTF-8 page that says so: the
// Cyrillic letters outside а-я, a stress mark, an escaped character; a link
// is an anchor, a footnote number and a note's number superscripts. A
// UTF-8 text with its byte-order mark reads as UTF-8. Read by a real HTML
// parser, with the charset the page names.
TEST_F(HtmlTest, EveryCharacterComesOutAsItself) {
  const std::string words = "тёплая ёЁ ўЎ єЄ їЇ № мо\u0301ре ó \u0250 & <x>";
  const std::string legacy = text::utf8_to_lxm_new(words);
  ASSERT_EQ(text::lxm_to_utf8(legacy), words);
  write_file(path("ru.txt"), legacy + "\r\nSee \\X<wordlist>water\\x.\x1E" "1\x1F\r\n\\N1\\n The \\Bnote\\b.\r\n");
  write_file(path("utf8.txt"), "\xEF\xBB\xBF" + words + "\r\n");
  for (const char* name : {"ru", "utf8"}) {
    ToHtmlArgs args;
    args.source = path(std::string(name) + ".txt");
    args.convert_folder = make_convert_folder();
    ASSERT_TRUE(to_html(args)) << name;
    int status = -1;
    const std::string read = run(
        {kPython, LEXMERE_SOURCE_DIR "/tests/support/html_page_text.py", path(std::string(name) + ".htm")}, &status);
    ASSERT_EQ(status, 0) << read;
    const std::string expected = std::string(name) == "ru"
                                     ? "UTF-8\n" + words + " See water.^1 ^1 The note.\n<wordlist>\n"
                                     : "UTF-8\n" + words + "\n\n";
    EXPECT_EQ(read, expected) << name << ": " << read_file(path(std::string(name) + ".htm"));
  }
}

// A written backslash ("\\") is a character of the page even before a
// letter of a style code: in the text, in a cell and in a link's target
// ("C:\\Bin" once became "C:<B>in", its backslash lost and a tag left
// open, and a written "\\r" switched breaking on). An older code ("\R",
// "\S") keeps its meaning.
TEST_F(HtmlTest, WrittenBackslashIsACharacter) {
  write_file(path("paths.txt"),
             "C:\\\\Bin\\\\Itog \\\\U \\\\H \\\\\\Bbold\\b \\\\r\r\n"
             "\x14" "a\\\\Cb\x14\\X<C:\\\\Lib\\\\u>lib\\x\r\n"
             "\\Sold\\R off\r\n");
  ToHtmlArgs args;
  args.source = path("paths.txt");
  args.convert_folder = make_convert_folder();
  ASSERT_TRUE(to_html(args));
  const std::string page = read_file(path("paths.htm"));
  int status = -1;
  const std::string read =
      run({kPython, LEXMERE_SOURCE_DIR "/tests/support/html_page_text.py", path("paths.htm")}, &status);
  ASSERT_EQ(status, 0) << read;
  const size_t links = read.find('\n', read.find('\n') + 1) + 1;
  EXPECT_EQ(read.substr(0, links), "UTF-8\nC:\\Bin\\Itog \\U \\H \\bold \\r a\\Cb lib \\Sold off\n") << page;
  EXPECT_NE(read.find("Lib", links), std::string::npos) << read;
  for (const char* tag : {"<BR>", "<I>", "<U>", "</U>", "<SUP>", "<SUB>", "<FONT"})
    EXPECT_EQ(page.find(tag), std::string::npos) << tag << " in\n" << page;
  EXPECT_NE(page.find("<B>bold</B>"), std::string::npos) << page;

  if (!std::filesystem::exists("/usr/bin/xmllint")) GTEST_SKIP() << "xmllint is not installed";
  const std::string checked =
      run({"/bin/sh", "-c", "xmllint --html --noout \"$0\" 2>&1", path("paths.htm")}, &status);
  EXPECT_EQ(checked, "") << page;
}

TEST_F(HtmlTest, RefusedSources) {
  ToHtmlArgs args;
  args.convert_folder = make_convert_folder();
  args.source = path("missing.txt");
  EXPECT_FALSE(to_html(args));
  // A page made before is not converted over itself.
  write_file(path("old.htm"), "<HTML></HTML>");
  args.source = path("old.htm");
  EXPECT_FALSE(to_html(args));
  EXPECT_EQ(read_file(path("old.htm")), "<HTML></HTML>");
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[0].text, "File " + path("missing.txt") + " not found!");
}

TEST_F(HtmlTest, CvProcCombinations) {
  HtmlReplacements r;
  ASSERT_TRUE(r.read(make_convert_folder() + "/"));
  EXPECT_EQ(r.codes, (std::vector<std::string>{"\x80\xA1", "\x80\xA2", "\x80\xA3x"}));
  EXPECT_EQ(cv_proc("no fonts \x80", r), "no fonts \x80");
  // The combination with a following printable character first, else the
  // character alone; an unknown one is "?".
  EXPECT_EQ(cv_proc("\x01\x80\xA3x!", r), "<FONT FACE=\"Symbol\">b</FONT>!");
  EXPECT_EQ(cv_proc("\x01\x80\xA1x", r), "<FONT FACE=\"Symbol\">a</FONT>x");
  EXPECT_EQ(cv_proc("\x01\x80\xFF", r), "?");

  // The same tables written with mixed line ends give the same entries.
  const std::string mixed = path("mixed");
  std::filesystem::create_directory(mixed);
  write_file(mixed + "/l2w.cfg", "[fonts]\n1=SimSun,GB\rsym.lst Symbol,x\r\n");
  write_file(mixed + "/sym.lst", "1\x80\xA1=97\n1 \x80\xA2* =60\r1\x80\xA3x=98\r\n");
  HtmlReplacements m;
  ASSERT_TRUE(m.read(mixed + "/"));
  EXPECT_EQ(m.cjk_font, "SimSun");
  EXPECT_EQ(m.codes, r.codes);
}

TEST_F(HtmlTest, ThroughLxrun) {
  write_file(path("l.txt"), "\\Bx\\b\r\n");
  int status = -1;
  const std::string out = run({LEXMERE_LXRUN, "-e", "TOHTML('" + path("l.txt") + "')", "-e",
                               "LEN(CVPROC('a' + CHR(1) + CHR(214) + CHR(208)))"},
                              &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "NIL\n        30\n");
  EXPECT_NE(read_file(path("l.htm")).find("<B>x</B>\r\n"), std::string::npos);
}

}  // namespace
}  // namespace lexmere::procs::test
