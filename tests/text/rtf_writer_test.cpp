// Marked-up text written as RTF: the words, groups and characters of the
// program's own dialect.
#include <gtest/gtest.h>

#include "text/encoding_registry.h"
#include "text/rtf_writer.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

constexpr std::string_view kPar = "\\par\\pard\\qj\\fi0\n";

class RtfWriterTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    encoding_load_fonts(24, 20, "", {});  // the sizes other tests may have changed
    load_standard_fonts();
  }
};

struct WriteCase {
  const char* text;
  unsigned flags;
  std::string rtf;
};

TEST_F(RtfWriterTest, WritesTheWordsOfEachCode) {
  const WriteCase cases[] = {
      {"a\nb", 0, "a b"},
      {"a\n\nb", 0, "a" + std::string(kPar) + std::string(kPar) + "b"},
      {"a\nb", kRtfEveryLineEndIsParagraph, "a" + std::string(kPar) + "b"},
      {"a\n b", 0, "a" + std::string(kPar) + " b"},
      {"a\n\nb", kRtfLineEndsAreSpaces, "a  b"},
      {"\\Bbold\\b", 0, "\\b1{}bold\\b0{}"},
      {"\\Ii\\i\\Uu\\u\\Kk\\k", 0, "\\i1{}i\\i0{}\\ul1{}u\\ul0{}\\scaps{}k\\scaps0{}"},
      {"\\Hx\\h\\Ly\\l", 0, "\\super{}x\\nosupersub{}\\sub{}y\\nosupersub{}"},
      {"\\Cs\\c\\Zz", 0, "\\fs20{}s\\fs24{}\\qc{}z"},
      {"\\z \\\\ a\\-b", 0, "\\\\z \\\\ a\\-b"},
      {"{x}", 0, "\\{x\\}"},
      {"\x86", 0, "\\u1046\\'3f"},
      {"\x86", kRtfUtf8Flavour, "\xD0\x96"},
      {"\x80\x01\x80", 0, "\\u1040\\'3f\\f1{}\\u593\\'3f"},
      {"{U+D83D}{U+DE00}", 0, "\\u-10179\\'3f\\u-8704\\'3f"},
      {"\\X1Smith\\x", 0, "{\\cf3\\ul\\v 1\\v0 Smith}"},
      {"\\X<12.345>Smith\\x", 0, "{\\cf3\\ul\\v <12.345>\\v0 Smith}"},
      {"\\X<a{b}>c\\x", 0, "{\\cf3\\ul\\v <a\\{b\\}>\\v0 c}"},
      {"a\\X.no link\\xb", 0, "ab"},
      {"n\x1E" "7\x1F", 0, "n{\\protect\\cf2\\super 7}"},
      {"\x1E" "7 x\x1F", 0, "\x1E" "7 x\x1F"},
      {"\x02\x90\x41\x90\x42", 0, "{\\protect\\cf1 <S-029041>}{\\protect\\cf1 <S-9042>}"},
      {"a\tb", 0, "a\tb"},
      {"a\x15" "b", 0, "a" + std::string(kPar) + "\x15" "b"},
      {"\\Bx\ny", kRtfRaw, "\\\\Bx\\par\\pard\\fi0\ny"},
  };
  for (const WriteCase& c : cases) EXPECT_EQ(lxm_to_rtf(c.text, c.flags), c.rtf) << hex(c.text);
}

TEST_F(RtfWriterTest, ForcedParagraphFirstCancelsSpaces) {
  EXPECT_EQ(lxm_to_rtf("a\n\nb", kRtfLineEndsAreSpaces).find("\\par"), std::string::npos);
  EXPECT_EQ(lxm_to_rtf("\x15" "a\n\nb", kRtfLineEndsAreSpaces), "\x15" "a" + std::string(kPar) + std::string(kPar) + "b");
}

TEST_F(RtfWriterTest, TablesAndRows) {
  const std::string rtf = lxm_to_rtf("x\n\n\x14" "ab  \x14" "cd\n\x14" "e  \x14" "f\nafter", 0);
  const std::string border = "\\clbrdrt\\brdrs\\brdrw5\\clbrdrl\\brdrs\\brdrw5\\clbrdrb\\brdrs\\brdrw5\\clbrdrr\\brdrs\\brdrw5";
  EXPECT_EQ(rtf, "x" + std::string(kPar) + std::string(kPar) + "\\trowd\\trql " + border + "\\cellx540" + border +
                     "\\cellx900\\intbl{}ab  \\cell{}cd\\cell\\row\n\\intbl{}e  \\cell{}f\\cell\\row\\pard\\qj\\fi0\nafter");
  // A table at the end of the text is closed; a cell never ends in more
  // than the two blanks the writer puts before \cell.
  EXPECT_TRUE(lxm_to_rtf("\x14" "a\x14" "b", 0).ends_with("\\intbl{}a  \\cell{}b\\cell\\row\\pard\\qj\\fi0\n"));

  std::string row;
  rtf_table_row(row, 3);
  EXPECT_EQ(row, "\\trowd\\trgaph60\\cellx5613\\cellx11226\\cellx16840\\intbl");
}

TEST_F(RtfWriterTest, HeaderNamesTheRegistryFontsAndTheColours) {
  const std::string colours =
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red0\\green0\\blue255;}\\f0\\uc1\\fs24{}";
  EXPECT_EQ(rtf_header_new(false, nullptr, false),
            "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Lexmere Legacy;}{\\f1\\fcharset0 Lexmere IPA;}"
            "{\\f2\\fcharset134 Lexmere Song;}}" + colours);
  // A map without registry fonts still names font 0; text mode names every
  // row with the default face.
  rtf_font_map unknown;
  unknown[5] = rtf_font_row{};
  EXPECT_EQ(rtf_header_new(false, &unknown, true), "{\\urtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Lexmere Legacy;}}" + colours);
  EXPECT_EQ(lxm_to_rtf("a", kRtfRaw | kRtfHeader),
            "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Lexmere Legacy;}{\\f1\\fcharset0 Lexmere Legacy;}"
            "{\\f2\\fcharset134 Lexmere Legacy;}}" + colours + "a}");
  encoding_free();
  EXPECT_EQ(rtf_font_table(), "{\\fonttbl}");
  // No font, no character set: the ANSI one.
  EXPECT_TRUE(rtf_header_new(false, nullptr, false).starts_with("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Unknown font;}}"));
}

TEST_F(RtfWriterTest, NotesGoToTheContext) {
  rtf_out ctx;
  lxm_to_rtf("main text\n\\N1\\n first \x86 note\n\\N2\\n\nsecond note\n", ctx, kRtfHeader);
  ASSERT_EQ(ctx.notes.size(), 2u);
  EXPECT_EQ(ctx.notes[0], "first \xD0\x96 note}");
  EXPECT_EQ(ctx.notes[1], "second note}");
  // The line end before the notes is no text.
  EXPECT_TRUE(ctx.buffer.ends_with("\\fs24{}main text}")) << ctx.buffer;
  // Without a context a note is text.
  EXPECT_NE(lxm_to_rtf("x\n\\N1\\n note", 0).find("note"), std::string::npos);

  // A second conversion appends to the context's RTF.
  lxm_to_rtf(" more", ctx, 0);
  EXPECT_TRUE(ctx.buffer.ends_with("main text} more"));
}

TEST_F(RtfWriterTest, PutCharEscapesAndEncodes) {
  std::string out;
  // Every character beyond ASCII is written "\\u<n>", its fallback the ASCII
  // letter it is built on or "?", so that no reader depends on a code page;
  // n is a signed 16-bit number.
  for (char32_t c : {U'{', U'}', U'\\', U'a', U'\u00E9', U'\u00C5', U'\u00C6', U'\u0416', U'\u7FFF', U'\u8BED',
                     U'\U0001F600'})
    rtf_put_char(out, c, false);
  EXPECT_EQ(out, "\\{\\}\\\\a\\u233\\'65\\u197\\'41\\u198\\'3f\\u1046\\'3f\\u32767\\'3f\\u-29715\\'3f"
                 "\\u-10179\\'3f\\u-8704\\'3f");
  out.clear();
  rtf_put_char(out, U'\u0085', false);
  rtf_put_char(out, U'\u00E9', true);
  EXPECT_EQ(out, "\\u133\\'3f\xC3\xA9");
}

}  // namespace
}  // namespace lexmere::text::testing
