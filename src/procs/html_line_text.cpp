#include "procs/html_line_text.h"

#include <cstdio>

#include "text/html_writer.h"
#include "text/lxm_codec.h"
#include "text/lxm_lexer.h"
#include "text/rtf_writer.h"

namespace lexmere::procs {
namespace {

constexpr char kLineCell = 0x14;

// Text of the page, escaped. The line's codes ("\\B", "\\R" ...) are read
// after this conversion, so a backslash of the text is written as a
// character reference: none is taken for the start of a code.
void append_text(std::string& out, std::string_view utf8) {
  for (size_t slash; (slash = utf8.find('\\')) != std::string_view::npos; utf8.remove_prefix(slash + 1)) {
    text::html_append_escaped(out, utf8.substr(0, slash));
    out += "&#92;";
  }
  text::html_append_escaped(out, utf8);
}

class html_line_sink final : public text::lxm_lexer_sink {
 public:
  // text: the line lexed, where the notes' numbers are read.
  html_line_sink(std::string& out, std::string_view text) : out_(out), text_(text) {}

  void font(int) override {}
  void character(char32_t code, int) override {
    std::string utf8;
    text::append_utf8(utf8, code);
    append_text(out_, utf8);
  }
  void ascii(std::string_view run) override { append_text(out_, run); }
  void space() override { out_ += ' '; }
  void tab() override { out_ += '\t'; }
  void paragraph(bool, text::lxm_indent, char) override {}
  void special(int font, unsigned code, bool continued) override {
    char buf[32];
    if (continued)
      std::snprintf(buf, sizeof buf, "&lt;S-%03x&gt;", code);
    else
      std::snprintf(buf, sizeof buf, "&lt;S-0%d%04x&gt;", font, code);
    out_ += buf;
  }
  // An older code ("\\R", "\\S"): the line's conversion reads it.
  void lone_backslash() override { out_ += '\\'; }
  void style(char letter) override {
    switch (letter) {
      case 'Z': break;  // a line of the page is not centred on its own
      case 'K': out_ += "<SPAN style=\"font-variant: small-caps;\">"; break;
      case 'k': out_ += "</SPAN>"; break;
      default:
        out_ += '\\';
        out_ += letter;
    }
  }
  void link_begin(std::string_view hidden) override {
    out_ += "<A href=\"";
    append_text(out_, text::lxm_to_utf8(hidden));
    out_ += "\">";
  }
  void link_end() override { out_ += "</A>"; }
  void footnote(long long number) override { out_ += "<SUP>" + std::to_string(number) + "</SUP>"; }
  void table_start(const std::vector<long long>&) override {}
  void first_cell() override { out_ += kLineCell; }
  void cell_end() override { out_ += kLineCell; }
  void row_end(bool, text::lxm_indent) override {}
  bool takes_notes() const override { return true; }
  void note(std::string_view body, size_t head, unsigned) override {
    // "\N<n>\n": the note's number heads its text.
    std::string number;
    for (size_t i = head + 2; i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; ++i) number += text_[i];
    out_ += "<SUP>" + number + "</SUP> ";
    out_ += html_line_text(body);
  }

 private:
  std::string& out_;
  std::string_view text_;
};

}  // namespace

std::string html_line_text(std::string_view line) {
  std::string out;
  out.reserve(line.size() + line.size() / 4);
  html_line_sink sink(out, line);
  int font = 0;
  text::lxm_lex(line, text::kRtfEveryLineEndIsParagraph, sink, font, true);
  return out;
}

}  // namespace lexmere::procs
