// Marked-up text as tables and text files hold it, under the fixture
// fonts: decoded to UTF-8 (always valid UTF-8, whatever the bytes), to
// UTF-16, made again from its UTF-8, passed through the byte-wise text
// functions and written as RTF under every writing flag, that RTF read
// back without a NUL in the text.
#include <glib.h>

#include "fuzz_target.h"
#include "text/lxm_codec.h"
#include "text/rtf_reader.h"
#include "text/rtf_writer.h"
#include "text/string_functions.h"

namespace {

bool validUtf8(const std::string& s) { return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr); }

}  // namespace

LEXMERE_FUZZ_TARGET(codec) {
  using namespace lexmere::text;
  using lexmere::fuzz::expect;
  lexmere::fuzz::loadFixtureFonts();
  // The input in a block of exactly its size, so that a read past its end
  // is seen.
  const std::string copy(input);
  const std::string_view in(copy.data(), copy.size());
  lexmere::fuzz::refusedOrDone([&] {
    expect(validUtf8(lxm_to_utf8(in)), "lxm_to_utf8 gave invalid UTF-8", input);
    expect(validUtf8(lxm_to_utf8(in, true)), "lxm_to_utf8 (raw) gave invalid UTF-8", input);
    lxm_to_ucs2(in);
    encoding_apply_pairs(in);
    utf8_to_ucs2le_fast(copy.data(), static_cast<std::ptrdiff_t>(copy.size()));
    expect(validUtf8(lxm_to_utf8(utf8_to_lxm_new(in))), "text made from UTF-8 decodes to invalid UTF-8", input);
    destyle(in);
    cvtran(in);
    cvdetran(in);
    lxupper(in);
    lxfixstyle(in);
    for (unsigned flags : {0x10u, 0x01u, 0x02u, 0x04u, 0x08u, 0x20u}) {
      const std::string back = rtf_to_lxm(lxm_to_rtf(in, flags));
      expect(back.find('\0') == std::string::npos, "RTF written from marked-up text reads back with a NUL", input);
    }
    rtf_out ctx;
    lxm_to_rtf(in, ctx, 0x10);
  });
}
