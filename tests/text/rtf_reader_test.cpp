// RTF read into marked-up text: the program's own dialect, foreign RTF and
// the hand-written fixtures of tests/fixtures/text/rtf.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <glib.h>

#include "runtime/core/registry.h"
#include "text/rtf_control_words.h"
#include "text/rtf_flatten.h"
#include "text/rtf_functions.h"
#include "text/encoding_registry.h"
#include "text/rtf_reader.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

const std::string kColours = "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red0\\green0\\blue255;}";

std::string read_fixture(const std::string& name) {
  std::ifstream in(fixture(("rtf/" + name).c_str()), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class RtfReaderTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    encoding_load_fonts(24, 20, "", {});  // the sizes other tests may have changed
    load_standard_fonts();
  }
};

struct ReadCase {
  std::string rtf;
  std::string lxm;
};

TEST_F(RtfReaderTest, ReadsTheCaseTable) {
  const ReadCase cases[] = {
      {"{\\rtf1 {\\b bold} x}", "\\Bbold\\b x"},
      {"{\\rtf1 {\\fs16 small}\\fs16 more}", "\\Csmall\\c\\Cmore\\c"},
      {"{\\rtf1 a\\u1046?b}", "a\x86" "b"},
      {"{\\rtf1\\uc2 a\\u1046??b}", "a\x86" "b"},
      {"{\\rtf1 a\\u1046\\'3fb \\u-3937?c}", "a\x86" "b {U+F09F}c"},
      {"{\\rtf1 \\u55357?\\u56832?}", "{U+D83D}{U+DE00}"},
      {"{\\rtf1 one\\par two\\par}", "one\ntwo"},
      {"{\\rtf1 one\\line two}", "one\ntwo"},
      {"{\\rtf1 a\\\nb}", "a\nb"},
      {"{\\rtf1 \\{x\\}\\\\ \\~\\emdash\\tab}", "{x}\\\\  {U+2014}\t"},
      {"{\\rtf1 a\\-b\\_c\\'adc}", "a\\-b\xCD" "c\\-c"},
      {"{\\rtf1 {\\*\\generator Foo;}{\\info{\\title t}}{\\stylesheet{\\s0 Normal;}}x}", "x"},
      // Each indented paragraph is marked, the last too though the text
      // ends it rather than \par; a paragraph without text is not.
      {"{\\rtf1\\fi-720 text\\par more}", "\ttext\n\tmore"},
      {"{\\rtf1\\fi-720 text\\par}", "\ttext"},
      {"{\\rtf1\\fi-720 a\\par\\pard\\fi0 b}", "\ta\nb"},
      {"{\\rtf1 a\\par\\pard\\li720\\fi-720 }", "a\n"},
      {"{\\rtf1 \\pard\\qc centred\\par left}", "\\Zcentred\nleft"},
      {"{\\rtf1 x}}}{y", "xy"},
      {"{\\rtf1 {\\super 2}{\\sub 3}\\super 4\\nosupersub 5}", "\\H2\\h\\L3\\l\\H4\\h5"},
      {"{\\rtf1 {\\b\\i\\ul\\scaps all}\\plain }", "\\B\\I\\U\\Kall\\b\\i\\k\\u"},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(hex(rtf_to_lxm(c.rtf)), hex(c.lxm)) << c.rtf;
}

TEST_F(RtfReaderTest, ColourRunsBecomeLinksFootnotesAndSpecialCodes) {
  const ReadCase cases[] = {
      {"{\\rtf1" + kColours + "{\\cf3\\ul\\v 1\\v0 Smith}}", "\\X1Smith\\x"},
      {"{\\rtf1" + kColours + "{\\cf3\\ul\\v <12.345>\\v0 Sm}{\\cf3\\ul ith}.}", "\\X<12.345>Smith\\x."},
      {"{\\rtf1" + kColours + "x{\\protect\\cf2\\super 12}y}", "x\x1E" "12\x1Fy"},
      // Word puts the number inside a superscript group of its own.
      {"{\\rtf1" + kColours + "x{\\super\\chftn{\\protect\\cf2\\super 3}} y}", "x\x1E" "3\x1F y"},
      {"{\\rtf1" + kColours + "{\\protect\\cf1 <S-02a1b2>}}", "\x02\xA1\xB2"},
      {"{\\rtf1" + kColours + "{\\protect\\cf1 <S-029041>}{\\protect\\cf1 <S-9042>}}", "\x02\x90\x41\x90\x42"},
      // Only the footnote colour makes footnote numbers: a superscript in
      // another colour is a superscript.
      {"{\\rtf1{\\colortbl ;\\red0\\green128\\blue0;}x{\\protect\\cf1\\super 5}}", "x\\H5\\h"},
      {"{\\rtf1 x{\\protect\\cf2\\super 5}}", "x\\H5\\h"},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(hex(rtf_to_lxm(c.rtf)), hex(c.lxm)) << c.rtf;
}

TEST_F(RtfReaderTest, UnknownWordsStayVisibleAheadOfTheLine) {
  EXPECT_EQ(rtf_to_lxm("{\\rtf1 abc \\foo def}"), "{rtf2lxm: \\\\foo}abc def");
  EXPECT_EQ(rtf_to_lxm("{\\rtf1 abc\\foo12 def\\par ghi\\bar-3 }"), "{rtf2lxm: \\\\foo12}abcdef\n{rtf2lxm: \\\\bar-3}ghi");
  EXPECT_EQ(*rtf_read("html", "{\\rtf1 abc \\foo def}", 0), "{rtf2html: \\foo}abc def");
  EXPECT_FALSE(rtf_read("gtk", "{\\rtf1 x}", 0));
}

TEST_F(RtfReaderTest, TableCellsArePaddedToTheirEdges) {
  // A cell whose right edge is 2400 twips starts the next cell at column 20.
  EXPECT_EQ(rtf_to_lxm("{\\rtf1\\trowd\\cellx2400\\cellx4800\\intbl a\\cell b\\cell\\row}"),
            "\x14" "a" + std::string(19, ' ') + "\x14" "b\n");
  // More than 256 cell edges: the rest are ignored, nothing is lost.
  std::string many = "{\\rtf1\\trowd";
  for (int i = 1; i <= 300; ++i) many += "\\cellx" + std::to_string(i * 100);
  many += "\\intbl ";
  for (int i = 0; i < 300; ++i) many += "c\\cell ";
  many += "\\row}";
  const std::string lxm = rtf_to_lxm(many);
  EXPECT_EQ(std::count(lxm.begin(), lxm.end(), '\x14'), 300);
  // In text mode a row keeps its text.
  EXPECT_EQ(rtf_to_lxm("{\\rtf1\\trowd\\cellx2400\\intbl a\\cell b\\row}", kReadTextMode), "ab\n");
}

TEST_F(RtfReaderTest, OptionFlags) {
  EXPECT_EQ(rtf_to_lxm("{\\rtf1 a\\par b}", kReadParIsSpace), "a b");
  EXPECT_EQ(rtf_to_lxm("{\\rtf1 a\\par b}", 0, "\r\n"), "a\r\nb");
  EXPECT_EQ(rtf_to_lxm("{\\rtf1 {\\b a}\\par b}", kReadTextMode), "a\nb");
  // A text that starts with a forced paragraph makes \par end paragraphs.
  EXPECT_EQ(rtf_to_lxm("{\\rtf1 \x15" "a\\par b}", kReadParIsSpace), "\x15" "a\nb");
  EXPECT_EQ(rtf_to_lxm("{\\rtf1 \\u1046?\\b x}", kReadUtf8Out | kReadByteOrderMark), "\xEF\xBB\xBF\xD0\x96\\Bx\\b");

  std::string words;
  for (int i = 0; i < 30; ++i) words += "word ";
  std::string wrapped = rtf_to_lxm("{\\rtf1 " + words + "}", kReadWrap);
  EXPECT_EQ(wrapped.find('\n'), 74u);  // the last blank before the 80th byte
  for (size_t from = 0, at; (at = wrapped.find('\n', from)) != std::string::npos; from = at + 1) EXPECT_LE(at - from, 80u);
  std::replace(wrapped.begin(), wrapped.end(), '\n', ' ');
  EXPECT_EQ(wrapped, words);
}

TEST_F(RtfReaderTest, CollectModeStopsAtTheFirstUnmappedFontOrCharacter) {
  EXPECT_EQ(rtf_to_lxm("{\\rtf1{\\fonttbl{\\f0 Lexmere Legacy;}{\\f1\\fcharset2 Old Symbols;}}\\f0 a\\f1 b}", kReadCollect),
            "\\??Old Symbols");
  const std::string record = rtf_to_lxm("{\\rtf1{\\fonttbl{\\f0 Lexmere IPA;}}\\f0 \\u593?q}", kReadCollect);
  EXPECT_EQ(record.substr(0, 3), "\x01\x80{") << hex(record);
  EXPECT_NE(record.find("{\\?["), std::string::npos);
  EXPECT_NE(record.find("] Lexmere IPA;0071{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset1 Lexmere IPA;}}\\fs60\\par\\qc \\'71\\par}}"),
            std::string::npos)
      << record;
  // A character beyond U+7FFF shows as a signed \u number.
  const std::string cjk = rtf_to_lxm("{\\rtf1{\\fonttbl{\\f0 Lexmere IPA;}}\\f0 \\u35821?}", kReadCollect);
  EXPECT_NE(cjk.find(";8BED{\\rtf1"), std::string::npos) << cjk;
  EXPECT_NE(cjk.find("\\qc \\u-29715\\'3f\\par}}"), std::string::npos) << cjk;
}

TEST_F(RtfReaderTest, ControlWordTableHasItsRows) {
  EXPECT_EQ(rtf_word_table_size(), 417u);
  EXPECT_EQ(rtf_word_table_name(0), "*");
  EXPECT_EQ(rtf_word_table_name(416), "~");
  ASSERT_NE(rtf_find_word("ldblquote"), nullptr);
  EXPECT_EQ(rtf_find_word("ldblquote")->value, 0x201C);
  EXPECT_EQ(rtf_find_word("Ldblquote"), nullptr);
}

TEST_F(RtfReaderTest, RtfToLxmIsAScriptFunction) {
  register_rtf_functions();
  const xb::Item args[] = {xb::str("{\\rtf1 {\\b x}\\par}")};
  EXPECT_EQ(xb::callByName("RTF_TO_LXM", args).asString(), "\\Bx\\b");

  // lxrun registers it with the text layer's functions.
  if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  gchar* argv[] = {const_cast<gchar*>(LEXMERE_LXRUN), const_cast<gchar*>("-e"),
                   const_cast<gchar*>("RTF_TO_LXM(\"{\\rtf1 a\\par {\\i b}}\")"), nullptr};
  gchar* out = nullptr;
  gint status = 0;
  ASSERT_TRUE(g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out, nullptr, &status,
                           nullptr));
  EXPECT_STREQ(out, "a\n\\Ib\\i\n");
  g_free(out);
}

struct FixtureCase {
  const char* file;
  std::string lxm;
};

TEST_F(RtfReaderTest, HandWrittenFixtures) {
  const FixtureCase cases[] = {
      // Windows-1251 and Windows-1250 fonts (charsets 204 and 238) through \'xx.
      {"charsets.rtf", "\x80\xA1\xA2 {U+0160}{U+010D}{U+017E}"},
      // \u with ? and \'3f fallbacks, \uc2, a negative \u, \upr.
      {"unicode.rtf", "a\x86" "b \x87" "c d{U+F09F}e\x88 f\x89g"},
      // \pict (once for the two forms of one picture), unknown words.
      {"picture_unknown.rtf", "{rtf2lxm: \\\\zzunknown}{rtf2lxm: \\\\yyword42}before {U+FFFC}after textend"},
      // \trowd tables: cells padded to their edges, the row's mark first.
      {"table.rtf", "Head\n\x14one       \x14two      \x14three\n\x14" "a         \x14         \x14" "c\nTail"},
      // A bookmark and an EQ field flattened first; another field shows its result.
      {"bookmark_eq.rtf", "x{U+F10C}y a{U+00B4} z link"},
  };
  for (const FixtureCase& c : cases) {
    std::string rtf = read_fixture(c.file);
    ASSERT_FALSE(rtf.empty()) << c.file;
    ASSERT_TRUE(rtf_preprocess_flat(rtf));
    EXPECT_EQ(hex(rtf_to_lxm(rtf)), hex(c.lxm)) << c.file;
  }
}

TEST_F(RtfReaderTest, FlatteningKeepsOtherFields) {
  std::string rtf = "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}{\\field{\\fldrslt x}{\\*\\fldinst eq \\\\o(a;b)}}";
  const std::string before = rtf;
  ASSERT_TRUE(rtf_preprocess_flat(rtf));
  EXPECT_EQ(rtf, before);
  EXPECT_EQ(*rtf_field("{\\field{\\*\\fldinst EQ \\\\o(e;\\'b4)}}"), "{e\\'b4}");
  EXPECT_EQ(*rtf_field("{\\field{\\*\\fldinst eq \\\\o(a;\\up6 b)}{\\fldrslt r}}"), "{ab}");
  EXPECT_EQ(*rtf_field("{\\field{\\*\\fldinst eq \\\\o(a;{\\field{\\*\\fldinst eq \\\\o(b;c)}})}}"), "{a{bc}}");
}

}  // namespace
}  // namespace lexmere::text::testing
