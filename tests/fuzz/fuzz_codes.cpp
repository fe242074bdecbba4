// The character tables a user's configuration names and the marked-up
// text they decode: a font's .lst table (with its ranges) and a CJK table
// loaded as the program's fonts, then a text decoded to UTF-8 and UTF-16
// both ways, walked code by code, and encoded back.
//
// Input members: 0 the .lst table, 1 a CJK table, 2 the text, 3 the
// font's ranges. The CJK member is tiled to the size of a whole table (a
// shorter file loads nothing), so every input that has one works with a
// loaded table; a table that still does not load is a finding.
#include <stdexcept>

#include "fuzz_target.h"
#include "text/encoding_registry.h"
#include "text/lxm_codec.h"

LEXMERE_FUZZ_TARGET(codes) {
  using namespace lexmere::text;
  const lexmere::fuzz::Members m = lexmere::fuzz::splitMembers(input, 4);
  lexmere::fuzz::ScratchDir dir;
  std::vector<winfont_entry> fonts;
  if (m.has(0)) fonts.push_back(winfont_entry{dir.write("font.lst", m.at(0)), "Fuzz", 0, 0, "", false,
                                              std::string(m.at(3))});
  if (m.has(1))
    fonts.push_back(winfont_entry{dir.write("cjk.tbl", lexmere::fuzz::tiled(m.at(1), 2 * kCjkTableEntries)), "FuzzCjk",
                                  1, 134});
  lexmere::fuzz::refusedOrDone([&] {
    encoding_load_fonts(0, 0, "", fonts);
    if (m.has(1) && !encoding_cjk_mode_loaded(1)) throw std::logic_error("the CJK table was not loaded");
    const std::string_view text = m.at(2);
    for (bool raw : {false, true}) {
      const std::string utf8 = lxm_to_utf8(text, raw);
      lxm_to_ucs2(text, raw);
      utf8_to_lxm_new(utf8);
      lxm_iter it = lxm_iter_new(text, raw);
      for (size_t n = 0; n <= text.size() * 4 + 8 && lxm_iter_next(it) != 0; ++n) {
      }
    }
    // The text read as UTF-8 too.
    lxm_iter it = lxm_iter_new(text, false);
    lxm_iter_set_utf8(it);
    for (size_t n = 0; n <= text.size() + 8 && lxm_iter_next(it) != 0; ++n) {
    }
  });
  encoding_free();
}
