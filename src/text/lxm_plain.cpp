/*
 * Converts between marked-up text and plain UTF-8. Outward, the lexer feeds a sink that writes
 * characters, blanks, tabs, line ends and footnote digits, and drops styles, link targets and
 * unrecognised codes. Inward, the text is read by lxm_read into an lxm_writer.
 */
#include "text/lxm_plain.h"

#include "text/lxm_codec.h"
#include "text/lxm_lexer.h"
#include "text/lxm_reader.h"
#include "text/lxm_writer.h"
#include "text/rtf_writer.h"
#include "text/text_document.h"

namespace lexmere::text {

namespace {

class plain_sink final : public lxm_lexer_sink {
 public:
  explicit plain_sink(std::string& out) : out_(out) {}
  void font(int) override {}
  void character(char32_t code, int) override { append_utf8(out_, code); }
  void ascii(std::string_view run) override { out_ += run; }
  void space() override { out_ += ' '; }
  void tab() override { out_ += '\t'; }
  void paragraph(bool, lxm_indent, char) override { out_ += '\n'; }
  void special(int, unsigned, bool) override {}
  void style(char) override {}
  void link_begin(std::string_view) override {}
  void link_end() override {}
  void footnote(long long number) override { out_ += std::to_string(number); }
  void table_start(const std::vector<long long>&) override {}
  void first_cell() override {}
  void cell_end() override {
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    out_ += '\t';
  }
  // Cells are separated by tabs, so the tab after the last cell is taken back: 0x14, "a", 0x14,
  // "b", 0x14 and a line end give "a", tab, "b", line end.
  void row_end(bool, lxm_indent) override {
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    if (!out_.empty() && out_.back() == '\t') out_.pop_back();
    out_ += '\n';
  }
  // The notes after the text as an editor shows them: each on a line of
  // its own after its number.
  bool takes_notes() const override { return true; }
  // Notes are numbered 1, 2 … by this sink's own counter. The body goes through a fresh sink, so
  // notes inside it count from 1 again.
  void note(std::string_view body, size_t, unsigned) override {
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
    out_ += std::to_string(++notes_) + ' ';
    plain_sink inner(out_);
    int font = 0;
    lxm_lex(body, kRtfEveryLineEndIsParagraph, inner, font, true);
  }

 private:
  std::string& out_;
  long long notes_ = 0;
};

}  // namespace

std::string lxm_to_plain_utf8(std::string_view text, bool raw) {
  std::string out;
  out.reserve(text.size());
  // Replacement pairs apply to everything but raw text.
  const std::string paired = raw ? std::string(text) : encoding_apply_pairs(text);
  plain_sink sink(out);
  int font = 0;
  lxm_lex(paired, kRtfEveryLineEndIsParagraph | (raw ? unsigned(kRtfRaw) : 0u), sink, font, true);
  return out;
}

std::string lxm_from_plain_utf8(std::string_view utf8) {
  lxm_writer writer;
  std::string out;
  lxm_read(writer, utf8, text_load_flags(kKindUtf8), 0, "\n", out);
  return out;
}

}  // namespace lexmere::text
