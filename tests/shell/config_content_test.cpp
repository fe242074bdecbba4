// The configuration file's lines turned into cfg_content, and the text
// readers CFGREAD and CFGSECTION.
#include <gtest/gtest.h>

#include <fstream>

#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "shell/cfg_slots.h"
#include "shell/config.h"
#include "shell/config_content.h"
#include "shell/key_value_text.h"
#include "shell/paths.h"

namespace lexmere::shell {
namespace {

// Runs cfg_lines_to_content on a fresh empty array; each element is either a line kept as text or
// a {KEY, value} pair.
xb::Item contentOf(const std::vector<std::string>& lines) {
  xb::Item content = xb::Item::array();
  cfg_lines_to_content(lines, content);
  return content;
}

// {KEY, value} of element i.
const xb::Item& valueAt(const xb::Item& content, size_t i) { return content.elements()[i].elements()[1]; }
// Returns a reference into content, so the item passed in must outlive its use.
const std::string& keyAt(const xb::Item& content, size_t i) { return content.elements()[i].elements()[0].asString(); }

class ConfigContent : public ::testing::Test {
 protected:
  void SetUp() override {
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
    // The folder of this file, /data/cfg, is what relative LOOKUP paths are resolved against in
    // the tests below.
    cfg_set(CFG_FILE_READ, xb::str("/data/cfg/config.str"));
    make_default_fonts();
  }
};

TEST_F(ConfigContent, SplitsSettingsSectionsAndComments) {
  // Seven lines give five elements: the comment kept verbatim, AUTOSAVE upper-cased with a trimmed
  // numeric value, [Fonts] kept, [Windows font] and the empty line dropped, and "2nd = x" kept as
  // text. The last key keeps its blanks, and its value is split only at the first "=".
  xb::Item c = contentOf({"  # a comment", "autosave = 120 ", "[Fonts]", "[Windows font]", "", "2nd = x",
                          "Key With Blanks =  a = b  "});
  ASSERT_EQ(c.arrayLen(), 5u);
  EXPECT_EQ(c.elements()[0].asString(), "  # a comment");
  EXPECT_EQ(keyAt(c, 1), "AUTOSAVE");
  EXPECT_EQ(valueAt(c, 1).asInt(), 120);
  EXPECT_EQ(c.elements()[2].asString(), "[Fonts]");  // " font]" sections are dropped
  EXPECT_EQ(c.elements()[3].asString(), "2nd = x");  // not a letter first: verbatim
  EXPECT_EQ(keyAt(c, 4), "KEY WITH BLANKS");
  EXPECT_EQ(valueAt(c, 4).asString(), "a = b");
}

TEST_F(ConfigContent, OnOnlyInUpperCase) {
  // Only "ON" gives .T.; "on" still gives a logical, .F., rather than a string.
  xb::Item c = contentOf({"numeric = ON", "TOOLBAR = on", "SYSCOLORS = OFF"});
  EXPECT_TRUE(valueAt(c, 0).asLogical());
  EXPECT_FALSE(valueAt(c, 1).asLogical());
  EXPECT_FALSE(valueAt(c, 2).asLogical());
  EXPECT_TRUE(valueAt(c, 1).isLogical());
}

TEST_F(ConfigContent, NumbersKeepTheirDecimals) {
  xb::Item c = contentOf({"RATE = 0.14", "VARWIDTH = 30"});
  EXPECT_DOUBLE_EQ(valueAt(c, 0).asDouble(), 0.14);
  // 0.14 keeps 2 decimals, so it is written back as written.
  EXPECT_EQ(valueAt(c, 0).decimals(), 2);
  EXPECT_EQ(valueAt(c, 1).asInt(), 30);
}

TEST_F(ConfigContent, GuiColorsSizedToFourteen) {
  // Two colors are given, and the remaining twelve of the fourteen slots are NIL.
  xb::Item c = contentOf({"GUICOLORS = 255;65280"});
  const xb::Item& colors = valueAt(c, 0);
  ASSERT_EQ(colors.arrayLen(), 14u);
  EXPECT_EQ(colors.elements()[0].asInt(), 255);
  EXPECT_EQ(colors.elements()[1].asInt(), 65280);
  for (size_t i = 2; i < 14; ++i) EXPECT_TRUE(colors.elements()[i].isNil()) << i;
}

TEST_F(ConfigContent, LogLevelsKeepTheirBlanks) {
  // Split at commas without trimming, so the second level keeps its leading blank.
  xb::Item c = contentOf({"LOGLEVELS = ERROR, INFO"});
  ASSERT_EQ(valueAt(c, 0).arrayLen(), 2u);
  EXPECT_EQ(valueAt(c, 0).elements()[1].asString(), " INFO");
}

TEST_F(ConfigContent, LookupPathsResolvedAgainstTheConfigurationFolder) {
  // "words" becomes /data/cfg/words, an absolute path stays as it is, a missing field name gives
  // "", and the trailing ";" adds no entry.
  xb::Item c = contentOf({"LOOKUP = words,GLOSS;/abs/langs;"});
  const xb::Item& l = valueAt(c, 0);
  ASSERT_EQ(l.arrayLen(), 2u);
  EXPECT_EQ(l.elements()[0].elements()[0].asString(), "/data/cfg/words");
  EXPECT_EQ(l.elements()[0].elements()[1].asString(), "GLOSS");
  EXPECT_EQ(l.elements()[1].elements()[0].asString(), "/abs/langs");
  EXPECT_EQ(l.elements()[1].elements()[1].asString(), "");
}

TEST_F(ConfigContent, FontEntriesByNumberOfParts) {
  struct Case {
    const char* key;
    const char* value;
    // The expected length of the array cfg_font_entry builds: WINFONT takes two or three parts,
    // EXTFONT two parts widened to four, CJK_FONT five with any extra parts dropped; one or four
    // parts give none.
    size_t size;  // 0: no entry
  } cases[] = {
      {"WINFONT", "one", 0},
      {"WINFONT", "a.lst, Font A", 2},
      {"EXTFONT", "a.lst, Font A", 4},
      {"WINFONT", "a.lst, Font A, Mono", 3},
      {"WINFONT", "a, b, c, d", 0},
      {"CJK_FONT", "2, gb.tbl, Sim, gb.dbf, GB2312, ignored", 5},
  };
  for (const Case& k : cases) {
    xb::Item e = cfg_font_entry(k.key, k.value);
    EXPECT_EQ(e.arrayLen(), k.size) << k.key << " = " << k.value;
  }
  xb::Item ext = cfg_font_entry("EXTFONT", "a.lst,Font A");
  EXPECT_TRUE(ext.elements()[2].isNil());
  // An EXTFONT entry has NIL as its third element and "extfont" as its fourth.
  EXPECT_EQ(ext.elements()[3].asString(), "extfont");
  xb::Item five = cfg_font_entry("CJK_FONT", "2, gb.tbl, Sim, gb.dbf, GB2312");
  EXPECT_EQ(five.elements()[0].asInt(), 2);
  EXPECT_EQ(five.elements()[4].asString(), "GB2312");
  // Two parts whose first is a ".tbl": the default CJK entry itself.
  xb::Item cjk = cfg_font_entry("CJK_FONT", "x.tbl, whatever");
  // This is the shared default entry itself, not a copy.
  EXPECT_TRUE(cjk.sameObject(default_cjk_font()));
}

TEST_F(ConfigContent, FontLinesGatherUnderTheFirstWinfontPair) {
  // The CJK_FONT line before any WINFONT stays its own pair; the later WINFONT, EXTFONT and
  // five-part CJK_FONT all become the three entries of the first WINFONT pair.
  xb::Item c = contentOf({"CJK_FONT = a.tbl, X", "WINFONT = s.lst, Serif", "EXTFONT = e.lst, Ext", "CJK_FONT = 1,b.tbl,F,b.dbf,Big5"});
  ASSERT_EQ(c.arrayLen(), 2u);
  EXPECT_EQ(keyAt(c, 0), "CJK_FONT");
  EXPECT_EQ(keyAt(c, 1), "WINFONT");
  EXPECT_EQ(valueAt(c, 1).arrayLen(), 3u);
}

TEST_F(ConfigContent, AFontLineWithoutEntryKeepsItsPairEmpty) {
  // A one-part font line yields no entry, yet its pair remains with an empty array.
  xb::Item c = contentOf({"WINFONT = justone"});
  ASSERT_EQ(c.arrayLen(), 1u);
  EXPECT_EQ(valueAt(c, 0).arrayLen(), 0u);
}

TEST_F(ConfigContent, DotMeansTheCurrentDirectory) {
  // Only a bare "." is replaced by the current directory; "./x" is kept.
  xb::Item c = contentOf({"DICTIONARY = .", "OTHER = ./x"});
  EXPECT_EQ(valueAt(c, 0).asString(), current_dir());
  EXPECT_EQ(valueAt(c, 1).asString(), "./x");
}

TEST(ResolvePath, Rules) {
  // Empty stays empty, a relative path is joined with one slash, backslashes become slashes, a
  // leading separator means absolute, and "c:x" is left alone.
  EXPECT_EQ(resolve_path("/base", ""), "");
  EXPECT_EQ(resolve_path("/base", "dict"), "/base/dict");
  EXPECT_EQ(resolve_path("/base/", "dict"), "/base/dict");
  EXPECT_EQ(resolve_path("/base", "/abs/dict"), "/abs/dict");
  EXPECT_EQ(resolve_path("/base", "sub\\dict"), "/base/sub/dict");
  EXPECT_EQ(resolve_path("/base", "\\abs\\dict"), "/abs/dict");
  EXPECT_EQ(resolve_path("/base", "c:x"), "c:x");
}

TEST(CfgRead, KeyMustFollowALineFeedInItsOwnCase) {
  // Only "RECT" directly after a line feed and in the same case matches, so "rect", "  RECT" and
  // "RECTANGLE" are skipped; "RECT=6" matches without blanks and without a line end.
  std::string text = "\r\nRECT = 1,2,3,4\r\nrect = 9\r\n  RECT = 8\r\nRECTANGLE = 5\r\nRECT=6";
  EXPECT_EQ(cfg_read_values(text, "RECT"), (std::vector<std::string>{"1,2,3,4", "6"}));
  EXPECT_TRUE(cfg_read_values(text, "CONFIG").empty());
  // Values cut from an original of the same length.
  std::string upper = "\r\nNAME = ABC\r\n";
  std::string orig = "\r\nNAME = abc\r\n";
  // The key is found in the upper-cased text and the value is cut from orig at the same offsets,
  // so "abc" keeps its case.
  EXPECT_EQ(cfg_read_values(upper, "NAME", orig), std::vector<std::string>{"abc"});
}

TEST(CfgSection, FindsTheSectionLines) {
  // A section runs from the line after its "{Name}" heading up to the next heading or the end of
  // the text, without the last line break.
  std::string text = "{Head}\r\nh\r\n{Print}\r\nline 1\r\nline 2\r\n{Tail}\r\nt";
  EXPECT_EQ(cfg_section(text, "Print"), "line 1\r\nline 2");
  EXPECT_EQ(cfg_section(text, "Head"), "h");
  EXPECT_EQ(cfg_section(text, "Tail"), "t");
  EXPECT_EQ(cfg_section(text, "None"), "");
  // The heading must start the text or a line, so "x{Print}" is not found, and a section with no
  // lines gives "".
  EXPECT_EQ(cfg_section("x{Print}\r\nno", "Print"), "");
  EXPECT_EQ(cfg_section("{Print}\r\n{Next}\r\nn", "Print"), "");
  EXPECT_EQ(cfg_section("{Print}\r\nlast\r\n", "Print"), "last");
}

TEST(GetFormatString, ThePrintSectionOfTheTablesMetadata) {
  register_config_functions();
  char tmpl[] = "/tmp/lexmere-inf-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::ofstream(dir + "/words.inf", std::ios::binary) << "AliasSet = 1\r\n{Print}\r\n\\B#1\r\n#2\r\n{Other}\r\nx\r\n";
  // The table path Words.DBF leads to words.inf in the same folder, and the lines of its {Print}
  // section are returned.
  xb::Item r = xb::callByName("GETFORMATSTRING", std::vector<xb::Item>{xb::str(dir + "/Words.DBF")});
  EXPECT_EQ(r.asString(), "\\B#1\r\n#2");
  // A table with no .inf beside it gives "".
  r = xb::callByName("GETFORMATSTRING", std::vector<xb::Item>{xb::str(dir + "/none.dbf")});
  EXPECT_EQ(r.asString(), "");
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace lexmere::shell
