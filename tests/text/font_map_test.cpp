// The font-map conversion of old RTF documents, the .lst line that maps a
// character of a legacy font, and the configuration entry of a new table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/core/host.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "text/encoding_config.h"
#include "text/encoding_registry.h"
#include "text/font_map.h"
#include "text/font_map_question.h"
#include "text/lxm_codec.h"
#include "text/rtf_normalize.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class FontMapTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    // The rest of this fixture needs these font settings loaded before the registry is built in
    // load().
    encoding_load_fonts(24, 20, "", {});
    // The fixture table is copied to a temp file so that a test can append lines to it and reload
    // without touching the fixture; old_greek_ keeps the copy's path for load() and later reads.
    old_greek_ = write("oldgreek.lst", slurp(fixture("rtf/oldgreek.lst")));
    load();
  }
  // Rebuilds the registry from four tables; call it again after a table changes on disk, since the
  // registry reads the lines only here. "Old Hellas" is the fourth entry, so it is font index 3 in
  // lxm_from_unichar below.
  void load() {
    encoding_registry_rebuild(xb::makeArray({
        font_entry({xb::str(fixture("legacy.lst")), xb::str("Lexmere Legacy"), xb::str("Lexmere Legacy")}),
        font_entry({xb::str(fixture("ipa.lst")), xb::str("Lexmere IPA")}),
        font_entry({xb::str(fixture("rtf/greek.lst")), xb::str("Lexmere Greek"), xb::str("[370-3FF")}),
        font_entry({xb::str(old_greek_), xb::str("Old Hellas"), xb::Item(), xb::str("extfont")}),
    }));
    // Inside this void helper, a failed ASSERT returns only from load(), so the calling test keeps
    // running.
    ASSERT_EQ(encoding_font_count(), 4u);
  }
  std::string old_greek_;
};

TEST_F(FontMapTest, NormalizeWritesUnicodeInTheFontsOfTheRanges) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil Times;}{\\f1\\fnil Old Hellas;}}"
      "{\\colortbl ;\\red0\\green0\\blue0;}{\\info{\\author \\'c0}}\\uc2"
      "\\f0\\b x\\'c0 {\\f1 ab}c\\u1046??\\par}";
  const std::string out = rtf_normalize(rtf);
  EXPECT_EQ(out,
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fcharset0 Lexmere Legacy;}{\\f1\\fcharset0 Lexmere IPA;}"
            "{\\f2\\fcharset0 Lexmere Greek;}{\\f3\\fcharset0 Old Hellas;}}"
            "{\\colortbl ;\\red0\\green0\\blue0;}{\\info{\\author \\'c0}}\\uc1 "
            "\\b \\f0 x\\u1040\\'3f {\\f2 \\u945\\'3f\\u946\\'3f}c\\u1046\\'3f\\par}");
}

TEST_F(FontMapTest, LstLines) {
  EXPECT_EQ(*font_map_lst_line("{U+0283}", 0x61, false), "{U+0283} = U+0061\r\n");
  // With the flag set, the line starts with a 0x11 byte before the target.
  EXPECT_EQ(*font_map_lst_line("\x80", 0xC0, true), "\x11\x80 = U+00C0\r\n");
  // A target that would read as a comment is written with the escape of "*".
  EXPECT_EQ(*font_map_lst_line("*x", 0x2A, false), "{U+002A}x = U+002A\r\n");
  // No line is made for an empty target or one holding a blank, "=", a tab or a line end, since
  // any of these would break the "target = U+code" form.
  for (const char* bad : {"", "a b", "a=b", "a\tb", "a\r\nb"}) EXPECT_FALSE(font_map_lst_line(bad, 0x61, false)) << bad;
}

TEST_F(FontMapTest, AppendedLineMapsTheCharacterAfterReloading) {
  std::string error;
  // The font is not known, so no line is added. The next call names the font in lower case and
  // still finds "Old Hellas"; it fails only because "a b" is not a valid target.
  EXPECT_FALSE(font_map_append_lst_line("No Such Font", "x", 0x63, false, error));
  EXPECT_FALSE(font_map_append_lst_line("old hellas", "a b", 0x63, false, error));
  // The table's last line has no line end: one is added first.
  std::ofstream(old_greek_, std::ios::binary | std::ios::app) << "{U+03B3} = U+0067";
  ASSERT_TRUE(font_map_append_lst_line("old hellas", "{U+03B4}", 0x64, false, error)) << error;
  EXPECT_TRUE(slurp(old_greek_).ends_with("{U+03B3} = U+0067\r\n{U+03B4} = U+0064\r\n"));
  load();
  // After the reload, 'd' in font 3 maps back to the escape that was just appended, and the
  // earlier 'g' line still works, so the added line end kept the two lines apart.
  EXPECT_EQ(lxm_from_unichar('d', 3, 0), "{U+03B4}");
  EXPECT_EQ(lxm_from_unichar('g', 3, 0), "{U+03B3}");
}

xb::Item g_applied;
xb::Item record_apply(xb::Args& a) {
  g_applied = a[0];
  return {};
}

TEST_F(FontMapTest, NewTableGoesIntoTheConfigurationContentAsValues) {
  xb::Registry::global().add("CFG_PARSE_CONTENT", record_apply, xb::kSideEffect);
  xb::memvar::declarePublic("CFG");
  xb::Item cfg = xb::Item::array(35);
  xb::Item content = xb::makeArray({xb::str("; a comment"),
                                    xb::makeArray({xb::str("WINFONT"), xb::makeArray({font_entry({xb::str("a.lst"), xb::str("A")})})})});
  // Element 34 is CFG[35] in the script's 1-based indexing: the parsed content, as a list of
  // comments and {key, value} pairs.
  cfg.elements()[34] = content;
  xb::memvar::put("CFG", cfg);

  // A face that looks like code is stored as it is.
  const std::string face = "x' }), QUIT(), {'";
  ASSERT_TRUE(font_map_add_table("/t/new.lst", face));
  const std::span<xb::Item> fonts = content.elements()[1].elements()[1].elements();
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[1].elements()[0].asString(), "/t/new.lst");
  EXPECT_EQ(fonts[1].elements()[1].asString(), face);
  // The CFG array itself is passed on, and its content was changed in place.
  EXPECT_TRUE(g_applied.sameObject(cfg));

  // Without a WINFONT entry one is made.
  content.asArray()->items.erase(content.asArray()->items.begin() + 1);
  ASSERT_TRUE(font_map_add_table("b.lst", "B"));
  ASSERT_EQ(content.arrayLen(), 2u);
  EXPECT_EQ(content.elements()[1].elements()[0].asString(), "WINFONT");
  EXPECT_EQ(content.elements()[1].elements()[1].elements()[0].elements()[1].asString(), "B");
  xb::memvar::release("CFG");
}

TEST_F(FontMapTest, ConvertCommandWritesTheConvertedFileBeside) {
  // The extension is replaced by "-converted.rtf". In "/d.x/a" the dot belongs to the directory,
  // so ".rtf" is added instead.
  EXPECT_EQ(font_map_output_path("/d/a.rtf"), "/d/a-converted.rtf");
  EXPECT_EQ(font_map_output_path("/d.x/a"), "/d.x/a-converted.rtf");
  // A field whose result comes first stays as it is: the message says so.
  const std::string in =
      write("a.rtf", "{\\rtf1{\\fonttbl{\\f0 Old Hellas;}}\\f0 ab{\\field{\\fldrslt r}{\\*\\fldinst EQ \\\\o(a;b)}}\\par}");
  xb::ScriptedHost host;
  xb::HostScope scope(host);
  // The queued path answers the file request that font_map_convert_rtf makes.
  host.files.push_back(in);
  font_map_convert_rtf();
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text, "The output has been written to " + temp("a-converted.rtf") +
                                    ".\nIt seems like some \\field RTF constructs could not be processed.");
  EXPECT_NE(slurp(temp("a-converted.rtf")).find("\\f2 \\u945\\'3f\\u946\\'3f"), std::string::npos)
      << slurp(temp("a-converted.rtf"));
  EXPECT_EQ(host.fileRequests[0].title, "Choose an RTF file");
  EXPECT_EQ(host.fileRequests[0].filter, "*.rtf");

  std::string message;
  EXPECT_FALSE(font_map_convert_file(temp("missing.rtf"), message));
  // A directory with the output's name makes the write fail, which gives the second message.
  std::filesystem::create_directory(temp("b-converted.rtf"));
  EXPECT_FALSE(font_map_convert_file(write("b.rtf", "{\\rtf1 x}"), message));
  EXPECT_EQ(message, "Couldn't write the output to " + temp("b-converted.rtf") +
                         ", close it in other application and try again.");
}

TEST_F(FontMapTest, TheAssistantsQuestionComesFromTheCollectedText) {
  using Kind = font_map_question::Kind;
  EXPECT_EQ(font_map_next_question("plain text").kind, Kind::None);
  font_map_question q = font_map_next_question("\\??Old Font");
  EXPECT_EQ(q.kind, Kind::Font);
  EXPECT_EQ(q.font, "Old Font");
  const std::string doc = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;B;}}\\fs60\\par\\qc \\'e9\\par}";
  // In the record "[40%] A;B;00E9", the font is the text after "] " up to the last ";" (here
  // "A;B"). The code, 0xE9, is read as hex from what follows. The preview runs from the "{\rtf1"
  // up to the closing "}", and "before" is the text ahead of the record.
  q = font_map_next_question("before" + std::string("{\\?[40%] A;B;00E9") + doc + "}");
  EXPECT_EQ(q.kind, Kind::Character);
  EXPECT_EQ(q.font, "A;B");
  EXPECT_EQ(q.code, 0xE9u);
  EXPECT_EQ(q.record, "[40%] A;B;00E9");
  EXPECT_EQ(q.preview, doc);
  EXPECT_EQ(q.preceding, "before");
  // No code: a character all the same, with nothing to propose.
  EXPECT_FALSE(font_map_next_question("{\\?[1%] A;" + doc + "}").code);
  // The text before is cut to its last 65,535 bytes.
  EXPECT_EQ(font_map_next_question(std::string(70000, 'x') + "{\\?[1%] A;41" + doc + "}").preceding.size(), 65535u);
  // A code that is not hex, a missing blank after "]", or no document after the record makes the
  // question unreadable.
  for (const char* bad : {"{\\?[1%] A;zz{", "{\\?[1%]A;41{", "{\\?[1%] A;41"})
    EXPECT_EQ(font_map_next_question(bad).kind, Kind::Unreadable) << bad;
}

}  // namespace
}  // namespace lexmere::text::testing
