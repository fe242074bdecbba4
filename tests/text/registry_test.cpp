// Building the font and encoding registry from the configuration's font slot.
#include <gtest/gtest.h>

#include "runtime/core/memvar.h"
#include "text/encoding_charset.h"
#include "text/encoding_config.h"
#include "text/encoding_registry.h"
#include "text/lxm_codec.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

using RegistryTest = TextTest;

// Standard fonts are numbered as the configuration lists them. Index 5 lies past the last font: it
// gives no name unless the second argument is true, and then it gives the default face.
TEST_F(RegistryTest, StandardFontsAreNumberedInConfigurationOrder) {
  load_standard_fonts();
  EXPECT_EQ(encoding_font_name(0, false), "Lexmere Legacy");
  EXPECT_EQ(encoding_default_face(), "Lexmere Legacy");
  EXPECT_EQ(encoding_font_name(5, false), std::nullopt);
  EXPECT_EQ(encoding_font_name(5, true), "Lexmere Legacy");
  // Font 2 carries charset 134 and mode 1, so a lookup by mode 1 and the CJK font for mode 1 both
  // lead back to index 2.
  EXPECT_EQ(encoding_font_charset(2), 134);
  EXPECT_EQ(encoding_font_mode(2, -1), 1);
  EXPECT_EQ(encoding_font_index_by_mode(1), 2);
  // encoding_find_font_by_name ignores letter case ("LEXMERE ipa" finds font 1).
  // encoding_find_font also needs the charset to match, so 136 finds nothing.
  EXPECT_EQ(encoding_font_index(encoding_find_font_by_name("LEXMERE ipa")), 1);
  EXPECT_EQ(encoding_find_font("lexmere song", 134), encoding_font_get(2));
  EXPECT_EQ(encoding_find_font("lexmere song", 136), nullptr);
  EXPECT_EQ(encoding_font_index_by_name("lexmere ipa"), 0);  // exact names only
  EXPECT_EQ(encoding_cjk_mode_font(1), 2);
  EXPECT_EQ(encoding_replacement_pairs().size(), 2u);
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(RegistryTest, RepeatedFacesAreDroppedAndMissingTablesLeaveFontsOut) {
  xb::Item slot = xb::makeArray({
      font_entry({xb::str(fixture("legacy.lst")), xb::str("Face A")}),
      font_entry({xb::str(temp("missing.lst")), xb::str("Face B")}),
      font_entry({xb::str(fixture("legacy.lst")), xb::str("Face A"), xb::str("[41-5A")}),
      font_entry({xb::str(fixture("legacy.lst")), xb::str("Face C"), xb::str("[41-5A|370-3FF")}),
      font_entry({xb::str(fixture("ipa.lst")), xb::str("Face D"), xb::Item(), xb::str("extfont")}),
      font_entry({xb::num(3), xb::str("x.tbl"), xb::str("Face E"), xb::str(""), xb::str("KOI")}),
      font_entry({xb::str("only one item")}),
  });
  encoding_registry_rebuild(slot);
  // Only the first entry of a repeated face is kept, so the third entry's range is dropped with
  // it.
  EXPECT_TRUE(logged("'Face A' font has several entries in the configuration.\nIgnoring extra entries."));
  // A face whose table file is missing is logged and left out, and later faces move up one index.
  EXPECT_TRUE(logged(temp("missing.lst") + " not found!"));
  EXPECT_TRUE(logged("ERROR: Unknown charset KOI specified!"));
  // Face B is left out, so Face C is font 1 and Face D font 2.
  EXPECT_EQ(encoding_font_name(1, false), "Face C");
  EXPECT_EQ(encoding_font_name(2, false), "Face D");
  EXPECT_TRUE(encoding_font_get(2)->external);
  // Face E's unknown charset is logged, yet the face is still loaded as font 3 with charset 0.
  EXPECT_EQ(encoding_font_get(3)->charset, 0);
  ASSERT_EQ(encoding_font_ranges().size(), 1u);
  // Only Face C's range string yields an entry: "[41-5A|370-3FF" becomes Face C's index 1, then
  // each range's low and high bound, then a closing 0.
  EXPECT_EQ(encoding_font_ranges()[0], (std::vector<uint32_t>{1, 0x41, 0x5A, 0x370, 0x3FF, 0}));
  // An external font's names never decode: its table only encodes.
  EXPECT_EQ(lxm_to_utf8(unhex("01 80")), "?");
  EXPECT_EQ(hex(encoding_symbol_name(U'\u0251', 2, 1)), "01 80");

  // An empty array drops every font; byte 0x80 then decodes as U+0080 and no longer goes through a
  // table.
  encoding_registry_rebuild(xb::Item::array());
  EXPECT_EQ(encoding_font_count(), 0u);
  EXPECT_EQ(lxm_to_utf8(unhex("80")), "\u0080");
}

TEST_F(RegistryTest, RebuiltFromTheConfigurationArray) {
  xb::Item cfg = xb::Item::array(35);
  // Each size limit is doubled: 14 gives a default size of 28 and 9 gives a small size of 18.
  cfg.elements()[11] = xb::num(14);  // FONTSIZEMAX
  cfg.elements()[12] = xb::num(9);   // FONTSIZEMIN
  // Stored names may use backslashes and another letter case.
  std::string table = fixture("LEGACY.LST");
  table.replace(table.rfind('/'), 1, "\\");
  cfg.elements()[32] = xb::makeArray({font_entry({xb::str(table), xb::str("Lexmere Legacy")})});
  xb::memvar::declarePublic("CFG")->value = cfg;
  encoding_registry_rebuild_from_cfg();
  // CFG is released before the checks, so they read what the rebuild kept and not the variable.
  xb::memvar::release("CFG");
  ASSERT_EQ(encoding_font_count(), 1u);
  EXPECT_EQ(encoding_font_get(0)->encoding_file, fixture("legacy.lst"));
  EXPECT_EQ(encoding_default_size(), 28);
  EXPECT_EQ(encoding_small_size(), 18);
  EXPECT_EQ(lxm_to_utf8("\x80"), "\u0410");
}

TEST_F(RegistryTest, ListTableEdgeCases) {
  const std::string lst = write("edge.lst", std::string("* edge cases\n"
                                                        "\x80 = U+0410\n"
                                                        "\x81 = U+0000\n"
                                                        "\x80 = 192\n"
                                                        "t~ = U+0167\n"
                                                        "\x01 = U+F101\n"
                                                        "\x12 = U+F112\n"
                                                        "\x11' = U+02C8\n"
                                                        "= U+0041\n"
                                                        "\x82 =\n"));
  encoding_load_fonts(0, 0, "", {winfont_entry{lst, "Edge"}});
  EXPECT_TRUE(logged(lst + ": error in line 3"));
  EXPECT_TRUE(logged(lst + ": error in line 9"));
  // Loading the file directly reports the number of its first bad line, and -1 when the file does
  // not exist.
  EXPECT_EQ(encoding_load_lst(lst, false, 0), 3);  // the first error line
  EXPECT_EQ(encoding_load_lst(temp("none.lst"), false, 0), -1);

  encoding_load_fonts(0, 0, "", {winfont_entry{lst, "Edge"}});
  // The earliest line wins for decoding; every line counts for encoding.
  EXPECT_EQ(lxm_to_utf8("\x80"), "\u0410");
  EXPECT_EQ(hex(utf8_to_lxm_new("\u0410\u00C0")), "80 80");
  EXPECT_EQ(lxm_to_utf8("t~"), "\u0167");
  // Control bytes the decoder handles itself keep their meaning; the raw
  // conversion looks them up.
  EXPECT_EQ(lxm_to_utf8("\x12"), "\x12");
  // With the raw flag, 0x12 and 0x01 are looked up in the table and give U+F112 and U+F101.
  EXPECT_EQ(lxm_to_utf8("\x12\x01", true), "\uF112\uF101");
  // A name beginning with 0x11 is written after the next character, and
  // kept at the end of the text when no character follows.
  EXPECT_EQ(utf8_to_lxm_new("\u02C8ka"), "k'a");
  EXPECT_EQ(utf8_to_lxm_new("a\u02C8"), "a'");
  // A name mapped to nothing is a multi-character entry that expands to "".
  EXPECT_EQ(lxm_to_utf8("a\x82z"), "az");
}

TEST_F(RegistryTest, CjkTablesNeedTheirFullSize) {
  // 105983 is one byte short of the 105984 that a CJK table needs, so mode 1 stays unloaded; the
  // longer table is accepted.
  write_cjk_table(temp("short.tbl"), 105983);
  write_cjk_table(temp("long.tbl"), 200000);
  encoding_load_fonts(0, 0, "", {winfont_entry{temp("short.tbl"), "Short", 1, 134},
                                 winfont_entry{temp("long.tbl"), "Long", 2, 136}});
  EXPECT_TRUE(logged(temp("short.tbl") + ": could not read proper byte count 105984"));
  EXPECT_FALSE(encoding_cjk_mode_loaded(1));
  EXPECT_TRUE(encoding_cjk_mode_loaded(2));
  EXPECT_EQ(encoding_unichar_to_dbcs(U'\u4E01', 1), 0xB0A2u);
  EXPECT_EQ(lxm_dbcs_to_unichar(0xB0A2, 2), U'\u4E01');
}

TEST_F(RegistryTest, ReadingRecordsByCharset) {
  // A code lying below a charset's range gets record 0. For charset 129, 0x8141 gives 0x81 × 190 +
  // 0x41 − 24574 = 24510 + 65 − 24574 = 1, the first record.
  EXPECT_EQ(encoding_reading_record(0xA140, 136), 1);
  EXPECT_EQ(encoding_reading_record(0xA1A1, 136), 64);
  EXPECT_EQ(encoding_reading_record(0xB0A1, 134), 1411);
  // Charset 128 numbers its records as 134 does, and charset 0 has no records at all.
  EXPECT_EQ(encoding_reading_record(0xB0A1, 128), 1411);
  EXPECT_EQ(encoding_reading_record(0x8141, 129), 0x81 * 190 + 0x41 - 24574);
  EXPECT_EQ(encoding_reading_record(0xB0A1, 0), 0);
}

TEST_F(RegistryTest, ReadingsComeFromTheFontsReadingTable) {
  load_standard_fonts();
  unsigned code = 0;
  // U+4E00 is code 0xB0A1 in font 2, which is record 1411 from the test above; the reading comes
  // back padded with spaces.
  EXPECT_EQ(encoding_read_cjk_reading(U'\u4E00', encoding_font_get(2), &code), "r1411   ");
  EXPECT_EQ(code, 0xB0A1u);
  // A character outside the font's CJK set, or no font at all, gives no reading.
  EXPECT_EQ(encoding_read_cjk_reading(U'a', encoding_font_get(2)), std::nullopt);
  EXPECT_EQ(encoding_read_cjk_reading(U'\u4E00', nullptr), std::nullopt);

  // A record number beyond the table is refused, not read from elsewhere.
  write_reading_table(temp("gb_reading.dbf"), 100, 2);
  EXPECT_EQ(encoding_read_cjk_reading(U'\u4E00', encoding_font_get(2)), std::nullopt);
  // The log names the table file that could not be read.
  EXPECT_TRUE(logged("Could not read hieroglyph reading from " + temp("gb_reading.dbf")));
}

TEST_F(RegistryTest, WindowsCharsetsUseTheirWindowsCodePages) {
  EXPECT_STREQ(encoding_charset_codepage(238).converter, "CP1250");
  EXPECT_EQ(encoding_charset_codepage(177).codepage, 1255);
  // Charset 0 and the unknown charset 99 both fall back to code page 1252.
  EXPECT_EQ(encoding_charset_codepage(0).codepage, 1252);
  EXPECT_EQ(encoding_charset_codepage(99).codepage, 1252);
  EXPECT_EQ(encoding_codepage_to_utf8("\x8A", 238), "Š");
  EXPECT_EQ(encoding_codepage_to_utf8("\xA2", 161), "Ά");
  EXPECT_EQ(encoding_codepage_to_utf8("\xD0", 162), "Ğ");
  EXPECT_EQ(encoding_codepage_to_utf8("\x80\xE0", 177), "€א");
  EXPECT_EQ(encoding_codepage_to_utf8("\xC1\xC2", 204), "БВ");
  // A byte that the code page leaves undefined decodes as U+FFFD, and the bytes around it are
  // kept.
  EXPECT_EQ(encoding_codepage_to_utf8("a\xAA" "b", 161), "a\uFFFDb");  // 0xAA is not in CP1253
  EXPECT_EQ(encoding_codepage_to_utf8("\xB0\xA1", 134), "啊");
  // Going the other way, each character that the code page lacks becomes "?".
  EXPECT_EQ(encoding_utf8_to_codepage("Šx中", 238), "\x8Ax?");
}

}  // namespace
}  // namespace lexmere::text::testing
