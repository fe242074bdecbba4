// Decoding and encoding of marked-up text against the project's own tables.
#include <gtest/gtest.h>

#include <glib.h>

#include "text/encoding_registry.h"
#include "text/lxm_codec.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

class CodecTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    load_standard_fonts();
  }
};

struct DecodeCase {
  const char* lxm_hex;
  const char* utf8;
};

TEST_F(CodecTest, DecodesTheCaseTable) {
  const DecodeCase cases[] = {
      {"7B 55 2B 30 30 34 31 7D", "A"},                                   // {U+0041}
      {"7B 75 2B 30 30 34 31 7D", "{u+0041}"},                            // lower-case u: text
      {"7B 55 2B 34 31 7D", "{U+41}"},                                    // two digits: text
      {"7B 55 2B 30 30 65 39 7D", "{U+00e9}"},                            // lower-case hex: text
      {"7B 55 2B 30 30 30 30 7D", "{U+0000}"},                            // the value 0: text
      {"7B 55 2B 30 30 45 39", "{U+00E9"},                                // cut short at the end
      {"7B 55 2B 44 38 33 44 7D 7B 55 2B 44 45 30 30 7D", "\U0001F600"},  // surrogate pair
      {"7B 55 2B 44 38 33 44 7D 78", "\uFFFDx"},                          // lone surrogate
      {"80 A0 E0 F1", "Аар\u0451"},
      {"1D 61 62", "\u0101b"},   // 0x1D-letter name, then a letter
      {"DE DF 63", "\u0101\u0113c"},  // multi-character entry
      {"C0 C1", "«»"},           // decimal values in the table
      {"2A DD", "\u2217"},       // a name that begins with "*"
      {"01 80 01 81 20", "\u0251\u0259 "},
      {"01 84 41 84 42", "\u0283\u0292"},      // two-byte names in one run
      {"01 84 41 01 84 42", "\u0283\u0292"},   // one selector per character
      {"01 85 41 01 42 61", "\u02A7a"},        // three-byte name, one selector per character
      {"01 86 87 61", "\u0251\u0259a"},        // multi-character entry inside a font run
      {"01 B0 A1 01 B0 A2", "\u4E00\u4E01"},   // CJK, one selector per character
      {"01 B0 A1 B0 A2", "\u4E00\u4E01"},      // CJK run
      {"01 B0 A1 7F 80", "\u4E00А"},           // 0x7F back to font 0
      {"01 B0 A1 61 80", "\u4E00aА"},          // an ASCII byte ends the run
      {"01 90 41", "?"},                       // unnamed two-byte code
      {"01", ""},                              // a selector alone
      {"01 B0", "?"},                          // one byte left in a font run
      {"01 85 41", "?"},                       // a name cut short by the end
      {"12 13 14 15 1E 31 1F", "\x12\x13\x14\x15\x1E"
                               "1\x1F"},
      {"7F 80", "А"},
      {"61 00 80", "a"},  // the text ends at its NUL
      {"", ""},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(lxm_to_utf8(unhex(c.lxm_hex)), c.utf8) << c.lxm_hex;
}

TEST_F(CodecTest, RawConversionLooksEveryByteUp) {
  EXPECT_EQ(lxm_to_utf8(unhex("01 80"), true), "\x01\xD0\x90");  // selector as a byte, 0x80 in font 0
  EXPECT_EQ(lxm_to_utf8("{U+0041}", true), "{U+0041}");
  EXPECT_EQ(lxm_to_utf8(unhex("DE DF"), true), "\u0101\u0113");
}

TEST_F(CodecTest, CjkFailuresDecodeToQuestionMarkAndAreLogged) {
  EXPECT_EQ(lxm_to_utf8(unhex("02 B0 A1")), "?");
  EXPECT_TRUE(logged("lxm_dbcs_to_unichar: table for mode 2 not loaded"));
  EXPECT_EQ(lxm_to_utf8(unhex("01 A1 A1")), "?");
  EXPECT_TRUE(logged("lxm_dbcs_to_unichar: A1A1 not found"));
}

// Long runs of plain text are copied whole between the characters that
// need the tables; a text whose characters take more bytes in UTF-8 than
// in the marked-up form grows the result as it goes.
TEST_F(CodecTest, LongTextsOfPlainRunsAndTableCharactersDecodeWhole) {
  std::string lxm, utf8;
  for (int i = 0; i < 300; ++i) {
    lxm += "ab " + unhex("DE DF DE DF DE DF 80");
    utf8 += "ab \u0101\u0113\u0101\u0113\u0101\u0113\u0410";
  }
  lxm += "{U+0041}" + unhex("01 B0 A1 61");
  utf8 += "A\u4E00a";
  EXPECT_EQ(lxm_to_utf8(lxm), utf8);

  EXPECT_TRUE(lxm_reads_as_itself("plain words, (1-2)."));
  EXPECT_TRUE(lxm_reads_as_itself(""));
  for (const char* hex : {"61 80", "7B 55 2B 30 30 34 31 7D", "61 09 62", "61 00", "2A", "01 61"})
    EXPECT_FALSE(lxm_reads_as_itself(unhex(hex))) << hex;
}

TEST_F(CodecTest, IteratorReportsFontsAndUnrecognisedCodes) {
  std::string text = unhex("61 01 80 01 B0 A1 01 90 41 62");
  lxm_iter it = lxm_iter_new(text, false);
  EXPECT_EQ(lxm_iter_next(it), U'a');
  EXPECT_EQ(it.char_font, 0);
  EXPECT_EQ(lxm_iter_next(it), U'\u0251');
  EXPECT_EQ(it.char_font, 1);
  EXPECT_EQ(lxm_iter_next(it), U'\u4E00');
  EXPECT_EQ(it.char_font, 2);  // the font that loaded CJK mode 1
  EXPECT_EQ(lxm_iter_next(it), U'?');
  ASSERT_NE(it.unrecognised, nullptr);
  EXPECT_EQ(hex(std::string_view(reinterpret_cast<const char*>(it.unrecognised), it.unrecognised_len)), "90 41");
  EXPECT_EQ(lxm_iter_next(it), U'b');
  EXPECT_EQ(it.unrecognised, nullptr);
  EXPECT_EQ(lxm_iter_next(it), U'\0');

  lxm_iter u = lxm_iter_new("\xD0\x96z\xFF", false, U'#');
  lxm_iter_set_utf8(u, 3);
  EXPECT_EQ(lxm_iter_next(u), U'Ж');
  EXPECT_EQ(lxm_iter_next(u), U'z');
  EXPECT_EQ(lxm_iter_next(u), U'\0');
  lxm_iter_reset(u, "\xFF");
  EXPECT_EQ(lxm_iter_next(u), U'#');
}

struct EncodeCase {
  const char* utf8;
  const char* lxm_hex;
};

TEST_F(CodecTest, EncodesTheCaseTable) {
  const EncodeCase cases[] = {
      {"Жa", "86 61"},                        // no 0x7F before ASCII
      {"\u4E00Ж", "01 B0 A1 7F 86"},          // 0x7F before a font-0 high byte after a run
      {"\u4E00a", "01 B0 A1 61"},
      {"\u4E00\u4E01", "01 B0 A1 01 B0 A2"},  // every CJK character carries its selector
      {"\u3000", "7B 55 2B 33 30 30 30 7D"},  // CJK range, no code in the table
      {"\uFF01", "7B 55 2B 46 46 30 31 7D"},  // fullwidth forms lie beyond the table
      {"\U0001F600", "7B 55 2B 44 38 33 44 7D 7B 55 2B 44 45 30 30 7D"},
      {"\u00E9\u00FC", "B2 7B 55 2B 30 30 46 43 7D"},
      {"«", "C0"},
      {"\u2217", "2A DD"},
      {"\u0101", "1D 61"},
      {"~ }", "7E 20 7D"},
      {"\u0251", "7B 55 2B 30 32 35 31 7D"},  // exists only in font 1: escaped
      {"", ""},
  };
  for (const EncodeCase& c : cases) EXPECT_EQ(hex(utf8_to_lxm_new(c.utf8)), c.lxm_hex) << c.utf8;
}

TEST_F(CodecTest, SymbolNamesByFont) {
  EXPECT_EQ(hex(encoding_symbol_name(U'\u0251', 1, 1)), "01 80");
  EXPECT_EQ(hex(encoding_symbol_name(U'\u0251', 0, 0)), "7B 55 2B 30 32 35 31 7D");
  EXPECT_EQ(hex(encoding_symbol_name(0x1234, -1, 3)), "03 12 34");
  EXPECT_EQ(encoding_symbol_name(U'A', 1, 1), "A");  // not in font 1's table
  lxm_convert_begin(true);
  EXPECT_EQ(encoding_symbol_name(U'\u00FC', 0, 0), "");
  EXPECT_EQ(lxm_from_unichar(U'\u3000', 2, 0), "");
  lxm_convert_end();
  EXPECT_EQ(encoding_char_code(U'Ж', 0, 0), 0x86u);
  EXPECT_EQ(encoding_char_code(U'\u4E00', 2, 1), ((0xB0u & 0x7F) << 7) | (0xA1 & 0x7F));
  EXPECT_EQ(encoding_char_code(U'\u00FC', 0, 0), 0u);
}

TEST_F(CodecTest, Ucs2OutputAndFastUtf8Conversion) {
  std::u16string u = lxm_to_ucs2(unhex("86 7B 55 2B 44 38 33 44 7D 7B 55 2B 44 45 30 30 7D"));
  EXPECT_EQ(u, std::u16string(u"Ж\U0001F600"));
  EXPECT_EQ(utf8_to_ucs2le_fast("a\xD0\x96", -1), std::u16string(u"aЖ"));
  EXPECT_EQ(utf8_to_ucs2le_fast("a\xFF", 2), std::u16string(u"a\uFFFD"));
}

TEST_F(CodecTest, ReplacementPairsApplyToFontZeroStretchesOnly) {
  EXPECT_EQ(hex(encoding_apply_pairs(unhex("3C 3C 61 01 B0 A1 01 B0 A2 3E 3E"))), "C0 61 01 B0 A1 B0 A2 C1");
  EXPECT_EQ(hex(encoding_apply_pairs(unhex("61 7F 80 01 3C 3C 80"))), "61 80 01 C0 80");
  encoding_free();
  EXPECT_EQ(encoding_apply_pairs("<<x"), "<<x");
}

// The pairs as they were applied before a pair that does not occur was
// skipped without a copy: every pair copied each font-0 stretch.
std::string pairs_applied_by_copies(std::string_view text) {
  const std::vector<replacement_pair>& pairs = encoding_replacement_pairs();
  if (pairs.empty()) return std::string(text);
  auto selector = [](unsigned char b) { return b >= 1 && b <= 7; };
  std::string out;
  int font = 0;
  size_t i = 0;
  const size_t n = text.size();
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  while (i < n) {
    const unsigned char b = byte(i);
    if (selector(b)) {
      if (!(b == font && i + 1 < n && byte(i + 1) >= 0x80)) out += static_cast<char>(b);
      font = b;
      ++i;
    } else if (b == 0x7F) {
      if (font != 0) out += '\x7F';
      font = 0;
      ++i;
    } else if (font != 0 && b >= 0x80) {
      const size_t len = std::min<size_t>(2, n - i);
      out.append(text.substr(i, len));
      i += len;
    } else {
      font = 0;
      size_t j = i;
      while (j < n && !selector(byte(j)) && byte(j) != 0x7F) ++j;
      std::string stretch(text.substr(i, j - i));
      for (const replacement_pair& pr : pairs) {
        if (pr.from.empty()) continue;
        std::string next;
        size_t at = 0;
        for (size_t hit; (hit = stretch.find(pr.from, at)) != std::string::npos; at = hit + pr.from.size())
          next.append(stretch, at, hit - at).append(pr.to);
        next.append(stretch, at, std::string::npos);
        stretch = std::move(next);
      }
      out += stretch;
      i = j;
    }
  }
  return out;
}

// Texts of the pairs' own bytes, font selectors, returns and font-0 and
// two-byte characters, in every order: the same result as before.
TEST_F(CodecTest, ReplacementPairsGiveWhatTheyGaveBefore) {
  ASSERT_FALSE(encoding_replacement_pairs().empty());
  std::string alphabet = "\x01\x02\x7F\x80\xB0\xA1 a";
  for (const replacement_pair& pr : encoding_replacement_pairs()) alphabet += pr.from + pr.to;
  GRand* rng = g_rand_new_with_seed(20261214);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int n = g_rand_int_range(rng, 0, 24); n > 0; --n)
      text += alphabet[static_cast<size_t>(g_rand_int_range(rng, 0, static_cast<int>(alphabet.size())))];
    ASSERT_EQ(hex(encoding_apply_pairs(text)), hex(pairs_applied_by_copies(text))) << hex(text);
  }
  g_rand_free(rng);
}

// Round trip on generated text: every plane, no control characters.
TEST_F(CodecTest, GeneratedUnicodeSurvivesARoundTrip) {
  GRand* rng = g_rand_new_with_seed(20261212);
  auto pick = [&]() -> char32_t {
    switch (g_rand_int_range(rng, 0, 8)) {
      case 0: return static_cast<char32_t>(g_rand_int_range(rng, 0x20, 0x7F));
      case 1: return static_cast<char32_t>(g_rand_int_range(rng, 0xA0, 0x100));
      case 2: return static_cast<char32_t>(g_rand_int_range(rng, 0x400, 0x460));
      case 3: return static_cast<char32_t>(g_rand_int_range(rng, 0x4E00, 0x4E00 + 8000));
      case 4: return static_cast<char32_t>(g_rand_int_range(rng, 0x10000, 0x110000));
      case 5: {
        static const char32_t named[] = {0x101, 0x113, 0x14D, 0x16B, 0x14B, 0x2217, 0xAB, 0xBB, 0x2011, 0xE1};
        return named[g_rand_int_range(rng, 0, 10)];
      }
      default: {
        char32_t c;
        do c = static_cast<char32_t>(g_rand_int_range(rng, 0xA0, 0x10000));
        while (c >= 0xD800 && c <= 0xDFFF);
        return c;
      }
    }
  };
  for (int n = 0; n < 3000; ++n) {
    std::string in;
    const int len = g_rand_int_range(rng, 0, 40);
    for (int i = 0; i < len; ++i) append_utf8(in, pick());
    std::string lxm = utf8_to_lxm_new(in);
    ASSERT_EQ(lxm_to_utf8(lxm), in) << hex(lxm);
    glong units = 0;
    gunichar2* u16 = g_utf8_to_utf16(in.data(), static_cast<glong>(in.size()), nullptr, &units, nullptr);
    ASSERT_NE(u16, nullptr);
    ASSERT_EQ(lxm_to_ucs2(lxm), std::u16string(reinterpret_cast<char16_t*>(u16), static_cast<size_t>(units)));
    g_free(u16);
  }
  g_rand_free(rng);
}

}  // namespace
}  // namespace lexmere::text::testing
