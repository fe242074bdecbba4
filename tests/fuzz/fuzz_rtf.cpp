// Rich text as files and the clipboard bring it: RTF read into marked-up
// text under every reading flag, that text written back as RTF and read
// again; the passes over RTF (normalising, notes); HTML read both ways.
#include "fuzz_target.h"
#include "runtime/core/item.h"
#include "text/encoding_config.h"
#include "text/html_reader.h"
#include "text/rtf_normalize.h"
#include "text/rtf_notes.h"
#include "text/rtf_reader.h"
#include "text/rtf_writer.h"

namespace {

using namespace lexmere::text;

// A legacy font and an IPA font from the fixtures, so that font changes
// in the input reach the encoding tables.
void loadFonts() {
  static const bool once = [] {
    const std::string dir = LEXMERE_FIXTURES "/text/";
    auto entry = [](std::initializer_list<xb::Item> items) { return xb::Item::array(std::vector<xb::Item>(items)); };
    encoding_registry_rebuild(xb::makeArray({
        entry({xb::str(dir + "legacy.lst"), xb::str("Lexmere Legacy"), xb::str("Lexmere Legacy")}),
        entry({xb::str(dir + "ipa.lst"), xb::str("Lexmere IPA")}),
    }));
    return true;
  }();
  (void)once;
}

}  // namespace

LEXMERE_FUZZ_TARGET(rtf) {
  loadFonts();
  // The input in a block of exactly its size, so that a read past its end
  // is seen.
  const std::string copy(input);
  const std::string_view rtf(copy.data(), copy.size());
  lexmere::fuzz::refusedOrDone([&] {
    for (unsigned flags : {0u, 0x01u, 0x04u, 0x08u, 0x20u, 0x40u | 0x80u}) {
      const std::string lxm = rtf_to_lxm(rtf, flags);
      rtf_to_lxm(lxm_to_rtf(lxm, 0x10));
    }
    rtf_normalize(rtf);
    rtf_out ctx;
    ctx.buffer = copy;
    rtf_notes_parse(ctx, rtf);
    for (const std::string& note : ctx.notes) rtf_to_lxm("{\\urtf1 " + note);
    html_to_lxm(rtf, "lxm", true);
    html_to_lxm(rtf, "lxm", false);
  });
}
