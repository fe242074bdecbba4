// The pinyin band's reading of its input: typed numbers, the two-byte codes
// of a reading and the frequency keys.
#include "text/ime_candidates.h"

#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

using ImeCandidatesTest = TextTest;

TEST_F(ImeCandidatesTest, OnlyNonZeroDecimalCodePointsAreNumbers) {
  const std::pair<const char*, std::optional<char32_t>> cases[] = {
      {"20013", 0x4E2D}, {"1114111", 0x10FFFF}, {"1114112", std::nullopt}, {"55296", std::nullopt},
      {"0", std::nullopt}, {"", std::nullopt},  {"12a", std::nullopt},     {"99999999", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(ime_typed_code_point(text), want) << text;
}

TEST_F(ImeCandidatesTest, ReadingCodesSkipFontBytesAndEndWithinTheText) {
  load_standard_fonts();  // mode 1: U+4E2D is 0xB0CE
  EXPECT_EQ(ime_reading_characters("\x01\xB0\xCE\xB0\xCF\x05", 1), (std::vector<char32_t>{0x4E2D, 0x4E2E}));
  // A code the table lacks gives nothing; so does a lone byte at the end.
  EXPECT_EQ(ime_reading_characters("\xA1\xA0\xB0\xCE\xB0", 1), (std::vector<char32_t>{0x4E2D}));
  EXPECT_TRUE(ime_reading_characters("\xB0\xCE", 4).empty());  // no table for the mode
}

TEST_F(ImeCandidatesTest, FrequencyKeysAreUtf16WithSurrogatePairs) {
  EXPECT_EQ(hex(ime_frequency_key(0x4E2D)), "2D 4E");
  EXPECT_EQ(hex(ime_frequency_key(0x20000)), "40 D8 00 DC");
  const std::string joined = ime_frequency_key(0x20000) + ime_frequency_key(0x4E2D) + ime_frequency_key(0x1F600);
  EXPECT_EQ(ime_frequency_characters(joined), (std::vector<char32_t>{0x20000, 0x4E2D, 0x1F600}));
  // A lone surrogate or an odd byte is no character.
  EXPECT_EQ(ime_frequency_characters(std::string("\x00\xD8\x2D\x4E\x41", 5)), (std::vector<char32_t>{0x4E2D}));
}

}  // namespace
}  // namespace lexmere::text::testing
