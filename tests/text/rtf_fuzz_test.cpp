// The RTF and HTML readers (and the passes over RTF) on arbitrary input:
// some text and a clean return, never a crash or a read past the end. Each
// input lies in a buffer of exactly its size, so that a sanitizer build
// (-DLEXMERE_SANITIZE=ON) sees any read beyond it.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "text/encoding_registry.h"
#include "text/html_reader.h"
#include "text/rtf_flatten.h"
#include "text/rtf_normalize.h"
#include "text/rtf_notes.h"
#include "text/rtf_reader.h"
#include "text/rtf_writer.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

// A copy of the bytes in a heap block of exactly their size.
class exact_buffer {
 public:
  // Allocates at least one byte, so an empty input still owns a block, while `view()` uses
  // `size_`; for "" the block is one byte and the view is empty, and nothing in the view lies past
  // the copied bytes.
  explicit exact_buffer(const std::string& s) : size_(s.size()), data_(new char[s.size() ? s.size() : 1]) {
    std::copy(s.begin(), s.end(), data_.get());
  }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  size_t size_;
  std::unique_ptr<char[]> data_;
};

const char* const kRtfPieces[] = {
    "\\", "{", "}", "\\'", "\\'e", "\\'c0", "\\u", "\\u-", "\\u1046?", "\\uc2", "\\uc", "\\upr{", "{\\*\\ud{", "\\bin5",
    "\\bin", "\\par", "\\cell", "\\row", "\\trowd", "\\cellx2400", "\\cellx-5", "\\intbl", "\\pard", "\\fi-720",
    "{\\fonttbl{\\f0\\fcharset204 A;}", "{\\f1\\fcharset134 B", "{\\colortbl ;\\red255\\green0\\blue0;", "\\cf1",
    "\\cf2", "\\cf3", "\\protect", "\\super", "\\sub", "\\nosupersub", "\\ul", "\\ulnone", "\\b", "\\b0", "\\plain",
    "\\f1", "\\f99999999999", "\\fs", "\\fs16", "{\\pict ", "{\\*\\x", "\\footnote", "{\\field{\\*\\fldinst EQ \\\\o(",
    ";", ")", "{\\*\\bkmkstart BooM_", "\\urtf1", "<S-", "0", "a1", "\xC3", "\xA9", "\xE2\x82", "\\~", "\\-", "\\_",
    "\\\n", "\\qc", "**NOTES**\\cf0\\protect0\\par", "super\\protect **", "protect0", "\\viewkind4", " ", "x", "\x1E",
};

const char* const kHtmlPieces[] = {"<", ">", "</", "<div>", "</div>", "<span style=\"font-size: 8", "font-family: '",
                                   "vertical-align: text-top;", "&", "&amp;", "&amp", ";", "<!", "<br>", "\xD0",
                                   "\x96", " ", "\n", "x", "<html>", "</span>", "'", "\""};

// Each of `parts` steps appends either one random byte, when `coin` gives 0 (one chance in four),
// or one whole piece picked uniformly, so the result has `parts` items but no fixed byte length.
template <size_t N>
std::string random_text(std::mt19937& rng, const char* const (&pieces)[N], size_t parts) {
  std::string s;
  std::uniform_int_distribution<size_t> pick(0, N - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> coin(0, 3);
  for (size_t i = 0; i < parts; ++i) {
    if (coin(rng) == 0)
      s += static_cast<char>(byte(rng));
    else
      s += pieces[pick(rng)];
  }
  return s;
}

// Makes up to four edits and stops early once the string is empty, because `at` needs a non-empty
// range. `at` is rebuilt on every round since each edit changes the size. The four edits are
// overwriting a byte, erasing 1 to 8 bytes (`erase` clamps the count at the end), inserting one of
// backslash, brace or apostrophe, and truncating to a shorter length. For example, "abc" resized
// at 1 becomes "a".
std::string mutate(std::mt19937& rng, std::string s) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> what(0, 3);
  for (int k = 0; k < 4 && !s.empty(); ++k) {
    std::uniform_int_distribution<size_t> at(0, s.size() - 1);
    switch (what(rng)) {
      case 0: s[at(rng)] = static_cast<char>(byte(rng)); break;
      case 1: s.erase(at(rng), 1 + at(rng) % 8); break;
      case 2: s.insert(at(rng), 1, "\\{}'"[at(rng) % 4]); break;
      case 3: s.resize(at(rng)); break;
    }
  }
  return s;
}

// On failure the input is printed in hex, so the failing bytes can be replayed.
void no_nul(const std::string& lxm, const std::string& input) {
  ASSERT_EQ(lxm.find('\0'), std::string::npos) << hex(input);
}

void read_every_way(const std::string& input) {
  const exact_buffer b(input);
  const std::string_view rtf = b.view();
  for (unsigned flags : {0u, 0x01u, 0x04u, 0x08u, 0x20u, 0x40u | 0x80u}) no_nul(rtf_to_lxm(rtf, flags), input);
  rtf_read("html", rtf, 0x100);
  rtf_normalize(rtf);
  // `rtf_preprocess_flat` gets a copy of its own, so the passes after it still read the original
  // bytes.
  std::string flat(rtf);
  rtf_preprocess_flat(flat);
  rtf_out ctx;
  ctx.buffer = std::string(rtf);
  rtf_footnotes_to_notes(ctx);
  rtf_notes_to_footnotes(ctx);
  rtf_notes_parse(ctx, rtf);
  rtf_notes_document(ctx);
  for (const std::string& note : ctx.notes) rtf_to_lxm("{\\urtf1 " + note);
}

class RtfFuzzTest : public TextTest {
 protected:
  // Fonts are loaded before any test reads RTF or HTML.
  void SetUp() override {
    TextTest::SetUp();
    encoding_load_fonts(24, 20, "", {});
    load_standard_fonts();
  }
};

TEST_F(RtfFuzzTest, RandomRtfPieces) {
  // A fixed seed makes every run produce the same inputs, so a failure recurs; the part count
  // cycles through 1 to 60.
  std::mt19937 rng(20240611);
  for (int i = 0; i < 3000; ++i) read_every_way(random_text(rng, kRtfPieces, 1 + i % 60));
}

TEST_F(RtfFuzzTest, MutatedDocuments) {
  std::mt19937 rng(7);
  const std::string seeds[] = {
      lxm_to_rtf("\\Bb\\b \\X1Smith\\x w\x1E" "12\x1F \x01\x80\x81 \x02\x90\x41 \x14" "a  \x14" "b\nx\n\n\\Cc\\c", 0x10),
      "{\\rtf1{\\fonttbl{\\f0\\fcharset204 A Cyr;}}{\\colortbl ;\\red0\\green255\\blue0;}\\f0\\'c0\\u1046?"
      "{\\upr{x}{\\*\\ud{\\u1047?}}}{\\super\\chftn{\\footnote\\pard \\'e9 n}}\\trowd\\cellx900\\intbl a\\cell\\row}",
      "{\\field{\\*\\fldinst EQ \\\\o\\\\ac(a;{\\field{\\*\\fldinst eq \\\\o(b,c)}})}}{\\*\\bkmkstart BooM_1}",
  };
  // Each of the three seeds is mutated in turn, 1500 times apiece.
  for (int i = 0; i < 4500; ++i) read_every_way(mutate(rng, seeds[i % 3]));
}

// Marked-up text, including control bytes, a lone `{U+D83D}` surrogate and a BOM, is written as
// RTF under each flag and read back, then written once more into an `rtf_out`.
TEST_F(RtfFuzzTest, RandomMarkedUpTextToRtfAndBack) {
  std::mt19937 rng(99);
  const char* const pieces[] = {"\\", "\\B", "\\b", "\\X", "\\x", "\\X<", ">", "\\N", "\\n", "1", "\x1E", "\x1F", "\x14",
                                "\n", "\r", "\x12", "\x13", "\x15", "\x01", "\x02", "\x7F", "\x80", "\xB0\xA1", "\x90",
                                "{U+", "0416}", "{U+D83D}", " ", "a", "\\-", "\\\\", "\t", "\xEF\xBB\xBF"};
  for (int i = 0; i < 3000; ++i) {
    const std::string text = random_text(rng, pieces, 1 + i % 40);
    const exact_buffer b(text);
    for (unsigned flags : {0x10u, 0x01u, 0x02u, 0x04u, 0x08u, 0x20u}) {
      const std::string rtf = lxm_to_rtf(b.view(), flags);
      no_nul(rtf_to_lxm(rtf), text);
    }
    rtf_out ctx;
    lxm_to_rtf(b.view(), ctx, 0x10);
  }
}

// The HTML reader is run with the third argument both true and false; dereferencing assumes it
// returns a value for any input.
TEST_F(RtfFuzzTest, RandomHtml) {
  std::mt19937 rng(3);
  for (int i = 0; i < 6000; ++i) {
    const std::string input = random_text(rng, kHtmlPieces, 1 + i % 50);
    const exact_buffer b(input);
    no_nul(*html_to_lxm(b.view(), "lxm", true), input);
    no_nul(*html_to_lxm(b.view(), "lxm", false), input);
  }
}

}  // namespace
}  // namespace lexmere::text::testing
