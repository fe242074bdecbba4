// Marked-up text written as RTF and read back comes back byte for byte.
#include <gtest/gtest.h>

#include "text/encoding_registry.h"
#include "text/rtf_reader.h"
#include "text/rtf_writer.h"
#include "markup_corpus.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

class RtfRoundTripTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    encoding_load_fonts(24, 20, "", {});  // the sizes other tests may have changed
    load_standard_fonts();
  }
};


// With and without every line end a paragraph, in the ANSI and the UTF-8
// flavour.
TEST_F(RtfRoundTripTest, CorpusComesBackByteForByte) {
  for (unsigned flags : {0x10u, 0x12u, 0x30u}) {
    for (const char* text : kCorpus) {
      const std::string rtf = lxm_to_rtf(text, flags);
      EXPECT_EQ(hex(rtf_to_lxm(rtf)), hex(text)) << "flags " << flags << "\n" << rtf;
    }
  }
}

}  // namespace
}  // namespace lexmere::text::testing
