// HTML written from RTF (the html writer) and HTML read into marked-up text.
#include <gtest/gtest.h>

#include "text/encoding_registry.h"
#include "text/html_fragment_reader.h"
#include "text/html_reader.h"
#include "text/rtf_reader.h"
#include "text/rtf_writer.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

class HtmlTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    encoding_load_fonts(24, 20, "", {});
    load_standard_fonts();
  }
  static std::string html(std::string_view rtf, unsigned flags = 0) { return *rtf_read("html", rtf, flags); }
  static std::string lxm(std::string_view h) { return *html_to_lxm(h, "lxm", true); }

  // A word processor's font table of two standard fonts, and the FONT
  // element of the first.
  const std::string two_fonts_ = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Lexmere Legacy;}{\\f1\\fcharset0 Lexmere IPA;}}";
  const std::string legacy_ = "<FONT FACE = \"Lexmere Legacy\">";
};

struct RtfAndHtml {
  std::string rtf, html;
};

TEST_F(HtmlTest, WriterTurnsRtfIntoHtml) {
  EXPECT_EQ(html("{\\rtf1 a<b & \"c\" \\b bold\\b0\\par next}"), "a&lt;b &amp; &quot;c&quot; <B>bold</B>\n<P>next");
  EXPECT_EQ(html("{\\rtf1 {\\i it}{\\ul ul} x\\super 2\\nosupersub\\sub 3\\sub0 {\\scaps k}}"),
            "<I>it</I><U>ul</U> x<SUP>2</SUP><SUB>3</SUB><SPAN style=\"font-variant: small-caps;\">k</SPAN>");
  EXPECT_EQ(html("{\\rtf1 a\\-b\\_c\\u1046?\\line d\\par}"), "a&shy;b&ndash;c\xD0\x96\n<P>d");
  // Styles still open at the end are closed, and empty ones dropped.
  EXPECT_EQ(html("\\rtf1 \\b x\\i"), "<B>x</B>");
  // Fonts of the registry by the document's font table.
  EXPECT_EQ(html("{\\rtf1{\\fonttbl{\\f0 Lexmere Legacy;}{\\f1 Lexmere IPA;}}\\f0 a\\f1 b}"),
            "<FONT FACE = \"Lexmere Legacy\">a</FONT><FONT FACE = \"Lexmere IPA\">b</FONT>");
  EXPECT_EQ(html("{\\rtf1 {\\fs16 s}n}"), "<SMALL>s</SMALL>n");
  // A hanging indent marks every paragraph, the last too though the text
  // ends it rather than \par (a record print-out ends so).
  EXPECT_EQ(html("{\\rtf1\\li720\\fi-720 a\\par b}"), "     a\n<P>     b");
}

TEST_F(HtmlTest, WriterTablesAndDocuments) {
  EXPECT_EQ(html("{\\rtf1 x\\par\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\intbl c\\cell d\\cell\\row\\pard y\\par}"),
            "x\n<P><TABLE>\n<TR>\n<TD>a</TD>\n<TD>b</TD>\n</TR>\n<TR>\n<TD>c</TD>\n<TD>d</TD>\n</TR>\n</TABLE>\ny");
  EXPECT_EQ(html("{\\rtf1\\trowd\\cellx1000\\intbl a\\cell\\row}"), "<TABLE>\n<TR>\n<TD>a</TD>\n</TR>\n\n</TABLE>");
  const std::string doc = html("{\\rtf1 body}", kReadHtmlDocument);
  EXPECT_TRUE(doc.starts_with("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\n"
                              "\"http://www.w3.org/TR/REC-html40/loose.dtd\">\n<HTML>\n<HEAD>\n"
                              "<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"))
      << doc;
  EXPECT_TRUE(doc.ends_with("<BODY>\nbody\n</BODY>\n</HTML>\n")) << doc;
}

// The editor's text as its control gives it in RTF, saved as HTML: a table
// closes right after its last row whatever follows, a font open around it
// closes before it and opens again in each cell and after it, and the
// paragraph end of a last (or empty last) line leaves no empty paragraph.
TEST_F(HtmlTest, WriterClosesTablesAndFontsWhereTheyEnd) {
  const std::string f = "<FONT FACE = \"Lexmere Legacy\">";
  const std::string row = "<TR>\n<TD>" + f + "a  </FONT></TD>\n<TD>" + f + "b</FONT></TD>\n</TR>\n";
  struct Case {
    std::string text, html;
  } cases[] = {
      {"\x14" "a\x14" "b\nafter table", "<TABLE>\n" + row + "</TABLE>\n" + f + "after table</FONT>"},
      {"\x14" "a\x14" "b\nafter table\n", "<TABLE>\n" + row + "</TABLE>\n" + f + "after table</FONT>"},
      {"\x14" "a\x14" "b\n\x14" "a\x14" "b\n\nafter", "<TABLE>\n" + row + row + "</TABLE>\n\n<P>" + f + "after</FONT>"},
      {"before\n\x14" "a\x14" "b\n", f + "before</FONT>\n<P><TABLE>\n" + row + "\n</TABLE>"},
      {"x\n\nend\n\n", f + "x\n<P>\n<P>end</FONT>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(html(lxm_to_rtf(c.text, kRtfHeader | kRtfEveryLineEndIsParagraph)), c.html) << hex(c.text);
  // A font changed inside a style ends and opens outside it.
  EXPECT_EQ(html("{\\rtf1{\\fonttbl{\\f0 Lexmere Legacy;}{\\f1 Lexmere IPA;}}\\f0 \\b a\\f1 b}"),
            f + "<B>a</B></FONT><FONT FACE = \"Lexmere IPA\"><B>b</B></FONT>");
}

// Rows with more or fewer cells than the first row (whose cell edges the
// table keeps) are written whole: every cell opens and closes, every row
// closes.
TEST_F(HtmlTest, WriterWritesRowsOfAnyCellCount) {
  const std::string f = "<FONT FACE = \"Lexmere Legacy\">";
  auto cell = [&](const char* text) { return "<TD>" + f + text + "</FONT></TD>\n"; };
  const RtfAndHtml cases[] = {
      {lxm_to_rtf("\x14" "a\x14" "b\n\x14" "c\x14" "d\x14" "e\nz\n", kRtfHeader | kRtfEveryLineEndIsParagraph),
       "<TABLE>\n<TR>\n" + cell("a  ") + cell("b") + "</TR>\n<TR>\n" + cell("c  ") + cell("d  ") + cell("e") +
           "</TR>\n</TABLE>\n" + f + "z</FONT>"},
      {lxm_to_rtf("\x14" "a\x14" "b\x14" "c\n\x14" "d\nz\n", kRtfHeader | kRtfEveryLineEndIsParagraph),
       "<TABLE>\n<TR>\n" + cell("a  ") + cell("b  ") + cell("c") + "</TR>\n<TR>\n" + cell("d") + "</TR>\n</TABLE>\n" +
           f + "z</FONT>"},
      {"{\\rtf1\\trowd\\cellx1000\\intbl {\\b a}\\cell b\\cell\\row\\intbl c\\cell\\row\\pard z}",
       "<TABLE>\n<TR>\n<TD><B>a</B></TD>\n<TD>b</TD>\n</TR>\n<TR>\n<TD>c</TD>\n</TR>\n</TABLE>\nz"},
      // Cells that no row end follows make a row of their own.
      {"{\\rtf1\\trowd\\cellx1000\\intbl a\\cell b\\cell}", "<TABLE>\n<TR>\n<TD>a</TD>\n<TD>b</TD>\n</TR>\n\n</TABLE>"},
  };
  for (const RtfAndHtml& c : cases) EXPECT_EQ(html(c.rtf), c.html) << c.rtf;
}

// A text whose last paragraph end is followed by nothing but a change of
// font or style (as other programs end their RTF) ends with its last text:
// its elements end there and no empty paragraph follows.
TEST_F(HtmlTest, WriterEndsWithTheLastText) {
  const RtfAndHtml cases[] = {
      // The editor's own: bold ends on the empty last line.
      {lxm_to_rtf("\\Bbold\n\\b", kRtfHeader | kRtfEveryLineEndIsParagraph), legacy_ + "<B>bold</B></FONT>"},
      // A word processor's: an empty last paragraph in another font.
      {two_fonts_ + "\\f0 text\\par\\pard\\plain\\f1\\fs24\\par}", legacy_ + "text</FONT>"},
      {two_fonts_ + "\\f0\\b text\\par\\f1 }", legacy_ + "<B>text</B></FONT>"},
      {two_fonts_ + "\\pard\\fi360\\f0 a\\par\\pard\\fi360\\f1\\b\\par\\b0\\f0\\par }", "     " + legacy_ + "a</FONT>"},
      {two_fonts_ + "\\uc2\\f0 a\\u1078??\\par\\f1 }", legacy_ + "a\xD0\xB6</FONT>"},
      {two_fonts_ + "\\uc0\\f0 a\\u1078 \\par{\\f1 }}", legacy_ + "a\xD0\xB6</FONT>"},
  };
  for (const RtfAndHtml& c : cases) {
    EXPECT_EQ(html(c.rtf), c.html) << c.rtf;
    EXPECT_TRUE(html(c.rtf, kReadHtmlDocument).ends_with("<BODY>\n" + c.html + "\n</BODY>\n</HTML>\n")) << c.rtf;
  }
}

// Styles switched off in another order than they came on still nest: an
// element opened inside the one that ends closes before it and opens again
// after it.
TEST_F(HtmlTest, WriterNestsStylesEndedInAnyOrder) {
  const RtfAndHtml cases[] = {
      {lxm_to_rtf("\\Ba\\Ib\\bc\\i", kRtfHeader), legacy_ + "<B>a<I>b</I></B><I>c</I></FONT>"},
      {two_fonts_ + "\\f0\\ul a\\b b\\f1 c\\par}",
       legacy_ + "<U>a<B>b</B></U></FONT><FONT FACE = \"Lexmere IPA\"><U><B>c</B></U></FONT>"},
      {two_fonts_ + "\\f0\\i a\\b b\\plain c}", legacy_ + "<I>a<B>b</B></I>c</FONT>"},
      {two_fonts_ + "\\f0\\super a\\b b\\nosupersub c}", legacy_ + "<SUP>a<B>b</B></SUP><B>c</B></FONT>"},
      {two_fonts_ + "\\f0\\uc2\\b a\\i\\u1078??\\b0 b}", legacy_ + "<B>a<I>\xD0\xB6</I></B><I>b</I></FONT>"},
      {two_fonts_ + "\\f0 a\\par\\f1\\i\\ul\\scaps \\par}", legacy_ + "a</FONT>"},
  };
  for (const RtfAndHtml& c : cases) EXPECT_EQ(html(c.rtf), c.html) << c.rtf;
}

TEST_F(HtmlTest, ReaderTurnsHtmlIntoMarkedUpText) {
  struct Case {
    const char* html;
    std::string lxm;
  };
  const Case cases[] = {
      {"a &amp; b &lt;&gt;&quot; &eacute;&nbsp;", "a & b <>\" \xB2{U+00A0}"},
      {"a & b", "a & b"},
      {"  a  \n\t b  ", "a b"},
      {"<div><div>x</div><div>y</div></div>", "\x14" "x" + std::string(9, ' ') + "\x14" "y\r\n"},
      {"<div>no cells</div>after", "after"},
      {"<span style=\"vertical-align: text-top;\">2</span>", "\\H2\\h"},
      {"<span style=\"font-size: 8pt\">s</span>n", "\\Cs\\cn"},
      {"<span style=\"font-family: 'lexmere ipa'\">\xC9\x91</span>x", "\x01\x80x"},
      {"a<br>b", "a{U+F115}b"},
      {"<html><body><!-- note -->text</body></html>", "text"},
      {"\xD0\x96", "\x86"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(lxm(c.html)), hex(c.lxm)) << c.html;
  EXPECT_FALSE(html_to_lxm("x", "html", true));
  // Without the UTF-8 flag every byte is a character.
  EXPECT_EQ(*html_to_lxm("\xE9", "lxm", false), "\xB2");
}

// Other programs' HTML (a browser's selection): the tags of written text
// keep their styles and paragraphs, the rest is text.
TEST_F(HtmlTest, FragmentOfOtherProgramsKeepsStylesAndParagraphs) {
  struct Case {
    const char* html;
    std::string lxm;
  };
  const Case cases[] = {
      {"<meta charset='utf-8'><b>bold</b> <i>it</i> <u>ul</u> x<sup>2</sup>y<sub>3</sub>",
       "\\Bbold\\b \\Iit\\i \\Uul\\u x\\H2\\hy\\L3\\l"},
      {"<strong>s <em>se</em></strong>", "\\Bs \\Ise\\i\\b"},
      {"<p>one</p>\n<p>two<br>three</p><div>four</div>", "one\r\ntwo\r\nthree\r\nfour"},
      {"<ul><li>a</li><li>b</li></ul>", "a\r\nb"},
      {"<html><head><title>T</title><style>p{}</style></head><body><!-- x > y -->text</body></html>", "text"},
      {"a &amp; b &lt;&gt;&quot;&apos; &#1078;&#x436; &bogus; & c", "a & b <>\"' \xA6\xA6 &bogus; & c"},
      {"<span style=\"color: red\" title='a>b'>\xD0\x96</span>  \n <a href=x>link</a>", "\x86 link"},
      {"<table><tr><td>c1</td><td>c2</td></tr><tr><td>c3</td></tr></table>", "c1 c2\r\nc3"},
      {"1 < 2 <3", "1 < 2 <3"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(html_fragment_to_lxm(c.html)), hex(c.lxm)) << c.html;
}

TEST_F(HtmlTest, ReaderLogsUnknownEntitiesAndTagsWithinBounds) {
  EXPECT_EQ(lxm("x&apos;y"), "xy");
  EXPECT_TRUE(logged("WARNING: unknown entity: &apos!"));
  // An "&" without a ";" close by is text: the rest of the text is neither
  // scanned nor logged.
  const std::string long_text = "&" + std::string(5000, 'a') + ";";
  EXPECT_EQ(lxm(long_text), long_text);
  for (const std::string& m : log_) EXPECT_LT(m.size(), 200u);
  EXPECT_EQ(lxm("<p class=x>para</p>"), "para");
  EXPECT_TRUE(logged("WARNING: unknown tag <p class=x"));
}

}  // namespace
}  // namespace lexmere::text::testing
