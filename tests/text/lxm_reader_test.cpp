// Marked-up text read straight into a text writer gives that writer the
// same text as going through the RTF writer and the RTF reader does, for
// every code, in text mode too, and on random mixtures of the codes.
#include <gtest/gtest.h>

#include <random>

#include "markup_corpus.h"
#include "text/encoding_registry.h"
#include "text/lxm_reader.h"
#include "text/rtf_reader.h"
#include "text/rtf_writer.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

class LxmReaderTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    encoding_load_fonts(24, 20, "", {});
    load_standard_fonts();
  }

  // Both ways with one writer; the notes taken out must match too.
  void expectSame(const std::string& text, std::string_view writer, unsigned rtf_flags, bool text_mode) {
    const unsigned read_flags = text_mode ? kReadTextMode : 0u;
    rtf_out ctx(text_mode, true);
    const std::string rtf = lxm_to_rtf(text, ctx, rtf_flags | kRtfHeader);
    std::string through_rtf, direct;
    rtf_read(*make_text_writer(writer), rtf, read_flags, "\n", through_rtf);
    std::vector<std::string> notes;
    lxm_read(*make_text_writer(writer), text, rtf_flags, read_flags, "\n", direct, &notes);
    EXPECT_EQ(hex(direct), hex(through_rtf)) << writer << " flags " << rtf_flags << " text mode " << text_mode
                                             << "\ntext: " << hex(text) << "\nrtf: " << rtf;
    EXPECT_EQ(notes.size(), ctx.notes.size()) << hex(text);
  }

  void expectSameEverywhere(const std::string& text) {
    for (std::string_view writer : {"lxm", "html"})
      for (unsigned flags : {0u, 0x02u, 0x01u, 0x06u})
        for (bool text_mode : {false, true})
          expectSame(text, writer, flags | (text_mode ? kRtfRaw : 0u), text_mode);
  }
};

TEST_F(LxmReaderTest, CorpusGivesTheWriterWhatItsRtfGives) {
  for (const char* text : kCorpus) expectSameEverywhere(text);
  // Codes the corpus leaves out: notes, hanging indents, forced
  // paragraphs, blanks before cells and line ends, lone surrogates,
  // braces in a link target, characters outside every font.
  for (const char* text :
       {"\\N1 note one\\n body\nmore\n\\N2 two", "\x12hanging\nindent\x13 back\n", "\x15" "forced\nlines\n",
        "a\n\x15" "b", "\x14" "x \x14 y  \x14\n   \x14" "z\x14\r\n", "{U+D800} lone", "\\X<{a}\\b>t\\x",
        "\xEF\xBB\xBF" "utf-8 \xD0\x96 text", "tab\t \n  \n", "\\Zone\\Z two\nthree", "\\H\\Lx\\l\\h\\K\\k\\U\\u"})
    expectSameEverywhere(text);
}

TEST_F(LxmReaderTest, RandomMixturesOfCodesAgree) {
  const char* const pieces[] = {"\\B", "\\b", "\\I", "\\i", "\\U", "\\u", "\\H", "\\h", "\\L", "\\l", "\\C",
                                "\\c", "\\K", "\\k", "\\Z", "\\X", "\\x", "<", ">", "\\-", "\\\\", "\\N1", "\\n",
                                "\x14", "\n", "\r", "\t", " ", "  ", "\x12", "\x13", "\x15", "\x1E", "12", "\x1F",
                                "\x01", "\x02\x90\x41", "\x80", "\xA0", "\x7F", "{U+D83D}", "{U+2603}", "{", "}",
                                "word", "\xDE\xDF", "\xCD"};
  std::mt19937 rng(2718);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int i = 0; i < 14; ++i) text += pieces[pick(rng)];
    expectSameEverywhere(text);
    if (HasFailure()) break;  // one failing mixture tells enough
  }
}

}  // namespace
}  // namespace lexmere::text::testing
