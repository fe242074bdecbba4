// Texts of older programs converted as a user's files bring them: a CCDOS
// text read as GB and as Big5 (CCREAD), a LEXICON text (LEXIC), and a text
// converted through a user's conversion table (CONVTABLE), whose "chr("
// values are parsed, never run. Every result is decoded as marked-up text.
//
// Input members: 0 the CCDOS text, 1 the LEXICON text, 2 the conversion
// table (.dbf with the fields FROM and TO), 3 the text it converts.
#include <fstream>
#include <sstream>

#include "fuzz_target.h"
#include "procs/conversion_table.h"
#include "procs/legacy_conversions.h"
#include "text/lxm_codec.h"

namespace {

void decodeResult(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  lexmere::text::lxm_to_utf8(text.str());
}

}  // namespace

LEXMERE_FUZZ_TARGET(legacy_text) {
  using namespace lexmere::procs;
  const lexmere::fuzz::Members m = lexmere::fuzz::splitMembers(input, 4);
  lexmere::fuzz::loadFixtureFonts();
  lexmere::fuzz::ScratchDir dir;
  const std::string out = dir.path() + "/out.lxm";
  lexmere::fuzz::refusedOrDone([&] {
    if (m.has(0)) {
      const std::string source = dir.write("cc.txt", m.at(0));
      for (CjkEncoding encoding : {CjkEncoding::Gb, CjkEncoding::Big5})
        if (cc_read(source, out, encoding)) decodeResult(out);
    }
    if (m.has(1) && lexicon_read(dir.write("lexicon.txt", m.at(1)), out)) decodeResult(out);
    if (m.has(3)) {
      chr_value(m.at(3));
      ConvTableArgs args;
      args.source = dir.write("text.txt", m.at(3));
      args.target = out;
      args.table = m.has(2) ? dir.write("conv.dbf", m.at(2)) : dir.path() + "/conv.dbf";
      args.source_field = "FROM";
      args.target_field = "TO";
      args.opening = "<";
      args.closing = ">";
      if (conv_table(args)) decodeResult(out);
    }
  });
  lexmere::fuzz::closeAllTables();
}
