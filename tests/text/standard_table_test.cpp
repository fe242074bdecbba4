// The font-0 table the program ships (convert/standard.lst): what typed
// text becomes, what stored bytes read as, and how it agrees with the
// analysers' conversion of their stressed vowels and transcription letters
// for display (ACCTOWIN).
#include <gtest/gtest.h>

#include <glib.h>

#include "text/encoding_config.h"
#include "text/encoding_registry.h"
#include "text/lxm_codec.h"
#include "text/rtf_reader.h"
#include "text/string_functions.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

const std::string kShippedTable = LEXMERE_SOURCE_DIR "/src/text/convert/standard.lst";

std::string nfc(const std::string& utf8) {
  gchar* n = g_utf8_normalize(utf8.c_str(), static_cast<gssize>(utf8.size()), G_NORMALIZE_NFC);
  std::string out = n ? n : "";
  g_free(n);
  return out;
}

class StandardTableTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    encoding_registry_rebuild(xb::makeArray({xb::makeArray({xb::str(kShippedTable), xb::str("Times New Roman Lxm")})}));
    ASSERT_EQ(encoding_font_count(), 1u);
    EXPECT_FALSE(logged("error in line")) << "the table has an error line";
  }
  void TearDown() override {
    encoding_free();
    TextTest::TearDown();
  }
};

TEST_F(StandardTableTest, TypedTextBecomesTheLegacyBytes) {
  const struct {
    const char* utf8;
    const char* bytes;
  } cases[] = {
      {"АЯаяпрЖж", "80 9F A0 EF AF E0 86 A6"},
      {"Ёё", "F0 F1"},
      {"кошка", "AA AE E8 AA A0"},
      // A stress typed as a combining mark is the mark byte after the vowel.
      {"вода\xCC\x81", "A2 AE A4 A0 B1"},
      {"e\xCC\x80", "65 DB"},
      {"æɪðʃθəŋɔʒʌ", "1D 61 1D 69 1D 64 1D 73 1D 66 BD D1 D5 FA FF"},
      {"ó", "D3"},
      {"\xE2\x80\x91", "CD"},  // the non-breaking hyphen
      {"│°№", "B3 F8 FC"},
      // Characters without a byte stay escapes.
      {"é", "7B 55 2B 30 30 45 39 7D"},
      {"і", "7B 55 2B 30 34 35 36 7D"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(utf8_to_lxm_new(c.utf8)), c.bytes) << c.utf8;
}

TEST_F(StandardTableTest, TheEditorsTextGivesReadingsOfSeveralCharactersBackTheirByte) {
  // What the editor holds reaches a field through the RTF reader's writer,
  // which composes: a vowel with its stress mark becomes the dictionaries'
  // stressed byte, but e-diaeresis, a single character, stays F1 (B5 would
  // be an unknown letter to the analysers).
  const struct {
    const char* rtf;
    const char* bytes;
  } cases[] = {
      {"\\u1090?\\u1105?\\u1087?\\u1083?\\u1072?\\u1103?", "E2 F1 AF AB A0 EF"},
      {"\\u1025?\\u1078?", "F0 A6"},
      {"\\u1074?\\u1086?\\u1076?\\u1072?\\u769?", "A2 AE A4 B0"},
      {"\\u1105?\\u768?", "B6"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hex(rtf_to_lxm(std::string("{\\rtf1\\ansi ") + c.rtf + "}")), c.bytes) << c.rtf;
}

TEST_F(StandardTableTest, StoredBytesReadAsTheirCharacters) {
  const struct {
    const char* bytes;
    const char* utf8;
  } cases[] = {
      {"86 A6 F1", "Жжё"},
      // The dictionaries' stressed vowels read as vowel and mark.
      {"B0 B2 B5 B6 B9 CA CB", "а\xCC\x81" "е\xCC\x81" "ё" "ё\xCC\x80" "о\xCC\x81" "я\xCC\x81" "я\xCC\x80"},
      {"A0 B1 A0 DB A5 BC", "а\xCC\x81" "а\xCC\x80" "е\xCC\x88"},
      {"1D 61 CC CE D0", "ææəŋ"},
      {"C9 CD", "╔\xE2\x80\x91"},
      // Tables written before the table existed keep reading.
      {"7B 55 2B 30 34 31 36 7D", "Ж"},
  };
  for (const auto& c : cases) EXPECT_EQ(lxm_to_utf8(unhex(c.bytes)), c.utf8) << c.bytes;
}

TEST_F(StandardTableTest, EveryHighByteReadsAndTypesBackAsTheDisplayForm) {
  // Bytes that the analysers keep and show differently: typing what they
  // read as gives the display bytes.
  const struct {
    unsigned byte;
    const char* typed_back;
  } internal[] = {
      {0xB0, "A0 B1"}, {0xB2, "A5 B1"}, {0xB4, "A5 DB"}, {0xB5, "F1"},    {0xB6, "F1 DB"}, {0xB7, "A8 B1"},
      {0xB8, "A8 DB"}, {0xB9, "AE B1"}, {0xBE, "E3 B1"}, {0xC1, "E3 DB"}, {0xC2, "EB B1"}, {0xC3, "EB DB"},
      {0xC4, "ED B1"}, {0xC5, "ED DB"}, {0xC6, "EE B1"}, {0xC7, "EE DB"}, {0xCA, "EF B1"}, {0xCB, "EF DB"},
      {0xCC, "1D 61"}, {0xCE, "BD"},    {0xCF, "1D 69"}, {0xD0, "D1"},    {0xD2, "1D 73"}, {0xD4, "1D 66"},
      {0xD6, "FF"},
  };
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string read = lxm_to_utf8(byte);
    ASSERT_FALSE(read.empty());
    std::string expected = hex(byte);
    for (const auto& i : internal)
      if (i.byte == b) expected = i.typed_back;
    EXPECT_EQ(hex(utf8_to_lxm_new(read)), expected) << hex(byte) << " reads as " << read;
  }
}

TEST_F(StandardTableTest, AnalysersShowTheirBytesAsTheyReadThemselves) {
  // ACCTOWIN turns the dictionaries' stressed vowels and transcription
  // letters into the display notation; both read as the same characters,
  // but for the bytes whose display meaning wins over the dictionaries' own:
  // B1 (the acute mark, not a with a grave), BD (schwa, not o with a grave),
  // D1 and D5 (eng and open o of the display), D3 (the Latin letter), B6
  // (the list writes it with a Latin e) and the tilde.
  const std::string conflicts = "\xB1\xBD\xD1\xD5\xD3\xB6~";
  for (unsigned b = 0x7E; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    if (acctowin(byte) == byte || conflicts.find(byte) != std::string::npos) continue;
    EXPECT_EQ(nfc(lxm_to_utf8(acctowin(byte))), nfc(lxm_to_utf8(byte))) << hex(byte);
  }
}

}  // namespace
}  // namespace lexmere::text::testing
