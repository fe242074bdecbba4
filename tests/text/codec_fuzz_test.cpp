// A long random test of the codec on arbitrary bytes. Each input lives in a
// heap block of exactly its size, so that a read past the end shows under
// AddressSanitizer (-DLEXMERE_SANITIZE=ON).
#include <gtest/gtest.h>

#include <glib.h>

#include <memory>

#include "text/lxm_codec.h"
#include "text/text_log.h"
#include "text/string_functions.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

class CodecFuzzTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    load_standard_fonts();
    set_text_log_sink([](const std::string&) {});  // unknown CJK codes log a line each
  }
};

// Bytes that steer the decoder into its branches are drawn more often.
unsigned char interesting_byte(GRand* rng) {
  static const unsigned char steer[] = {0x01, 0x02, 0x07, 0x7F, 0x1D, 0x11, 0x12, 0x1E, 0x1F, 0x00, '{', 'U',
                                        '+',  'D',  '8',  '0',  'F',  '}',  '\\', 'X',  '<',  0x80, 0x84, 0x85,
                                        0x86, 0x87, 0xA1, 0xB0, 0xDE, 0xDF, 0xFF, 0x41, 0x42, 0x0D, 0x0A, 0x14};
  if (g_rand_boolean(rng)) return steer[g_rand_int_range(rng, 0, sizeof steer)];
  return static_cast<unsigned char>(g_rand_int_range(rng, 0, 256));
}

TEST_F(CodecFuzzTest, ArbitraryBytesNeverCrashOrOverread) {
  GRand* rng = g_rand_new_with_seed(7);
  for (int n = 0; n < 200000; ++n) {
    const size_t len = static_cast<size_t>(g_rand_int_range(rng, 0, 48));
    std::unique_ptr<char[]> block(new char[len ? len : 1]);
    for (size_t i = 0; i < len; ++i) block[i] = static_cast<char>(interesting_byte(rng));
    const std::string_view in(block.get(), len);

    std::string full = lxm_to_utf8(in);
    ASSERT_TRUE(g_utf8_validate(full.data(), static_cast<gssize>(full.size()), nullptr)) << hex(in);
    std::string raw = lxm_to_utf8(in, true);
    ASSERT_TRUE(g_utf8_validate(raw.data(), static_cast<gssize>(raw.size()), nullptr)) << hex(in);
    lxm_to_ucs2(in);
    encoding_apply_pairs(in);
    utf8_to_ucs2le_fast(block.get(), static_cast<std::ptrdiff_t>(len));

    // Whatever the bytes, the text made from them decodes to valid UTF-8.
    std::string lxm = utf8_to_lxm_new(in);
    std::string back = lxm_to_utf8(lxm);
    ASSERT_TRUE(g_utf8_validate(back.data(), static_cast<gssize>(back.size()), nullptr)) << hex(in);

    // The byte-wise functions on marked-up text.
    destyle(in);
    cvtran(in);
    cvdetran(in);
    lxupper(in);
    lxfixstyle(in);
  }
  g_rand_free(rng);
}

}  // namespace
}  // namespace lexmere::text::testing
