// Rich text as files and the clipboard bring it: RTF read into marked-up
// text under every reading flag (never a NUL in the text), that text
// written back as RTF and read again; the passes over RTF (flattening,
// normalising, notes and footnotes both ways); HTML read both ways, and
// as another program's HTML.
#include "fuzz_target.h"
#include "runtime/core/item.h"
#include "text/html_fragment_reader.h"
#include "text/html_reader.h"
#include "text/rtf_flatten.h"
#include "text/rtf_normalize.h"
#include "text/rtf_notes.h"
#include "text/rtf_reader.h"
#include "text/rtf_writer.h"

LEXMERE_FUZZ_TARGET(rtf) {
  using namespace lexmere::text;
  using lexmere::fuzz::expect;
  lexmere::fuzz::loadFixtureFonts();
  // The input in a block of exactly its size, so that a read past its end
  // is seen.
  const std::string copy(input);
  const std::string_view rtf(copy.data(), copy.size());
  auto noNul = [&](const std::string& lxm, const std::string& what) {
    expect(lxm.find('\0') == std::string::npos, what.c_str(), input);
  };
  lexmere::fuzz::refusedOrDone([&] {
    for (unsigned flags : {0u, 0x01u, 0x04u, 0x08u, 0x20u, 0x40u | 0x80u}) {
      const std::string lxm = rtf_to_lxm(rtf, flags);
      noNul(lxm, "RTF read under flags " + std::to_string(flags) + " into text with a NUL");
      rtf_to_lxm(lxm_to_rtf(lxm, 0x10));
    }
    rtf_read("html", rtf, 0x100);
    rtf_normalize(rtf);
    std::string flat(rtf);
    rtf_preprocess_flat(flat);
    rtf_out ctx;
    ctx.buffer = copy;
    rtf_footnotes_to_notes(ctx);
    rtf_notes_to_footnotes(ctx);
    rtf_notes_parse(ctx, rtf);
    rtf_notes_document(ctx);
    for (const std::string& note : ctx.notes) rtf_to_lxm("{\\urtf1 " + note);
    for (bool utf8 : {true, false})
      if (const std::optional<std::string> lxm = html_to_lxm(rtf, "lxm", utf8)) noNul(*lxm, "HTML read into text with a NUL");
    noNul(html_fragment_to_lxm(rtf), "another program's HTML read into text with a NUL");
  });
}
