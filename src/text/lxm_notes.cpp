/*
 * Splits off, renumbers and joins the notes of a marked-up text. lxm_split_notes lexes the text
 * with a sink that ignores every call but note, so it finds exactly the notes the lexer's readers
 * take out. The other two functions work on the bytes directly, without the lexer.
 */
#include "text/lxm_notes.h"

#include "text/lxm_lexer.h"
#include "text/rtf_writer.h"

namespace lexmere::text {

namespace {

// Takes the notes and nothing else of what the lexer finds.
class notes_sink final : public lxm_lexer_sink {
 public:
  explicit notes_sink(lxm_notes& out) : out_(out) {}
  void font(int) override {}
  void character(char32_t, int) override {}
  void ascii(std::string_view) override {}
  void space() override {}
  void tab() override {}
  void paragraph(bool, lxm_indent, char) override {}
  void special(int, unsigned, bool) override {}
  void style(char) override {}
  void link_begin(std::string_view) override {}
  void link_end() override {}
  void footnote(long long) override {}
  void table_start(const std::vector<long long>&) override {}
  void first_cell() override {}
  void cell_end() override {}
  void row_end(bool, lxm_indent) override {}
  bool takes_notes() const override { return true; }
  void note(std::string_view body, size_t head, unsigned) override {
    // The first note's head marks where the notes begin; until one is found, start keeps the
    // text's size.
    if (out_.bodies.empty()) out_.start = head;
    out_.bodies.push_back(body);
  }

 private:
  lxm_notes& out_;
};

}  // namespace

lxm_notes lxm_split_notes(std::string_view text, bool utf8_input) {
  lxm_notes out;
  out.start = text.size();
  // Every note begins with its \N code: a text without one (nearly every
  // field value) is not read through.
  if (text.find("\\N") == std::string_view::npos) return out;
  notes_sink sink(out);
  int font = 0;
  lxm_lex(text, kRtfEveryLineEndIsParagraph | (utf8_input ? kRtfUtf8Input : 0u), sink, font, true);
  return out;
}

// With count 2 and first 3, number 2 becomes 5 and number 7 becomes "\H7\h". Since nothing refers
// to note 1, 0x1E, "4", 0x1F is appended at the end.
std::string lxm_renumber_footnotes(std::string_view text, size_t count, size_t first) {
  std::string out;
  std::vector<bool> referred(count);
  for (size_t i = 0; i < text.size(); ++i) {
    size_t end = i + 1;
    if (text[i] == '\x1e')
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == i + 1 || end == text.size() || text[end] != '\x1f') {
      out += text[i];
      continue;
    }
    const std::string_view digits = text.substr(i + 1, end - i - 1);
    // Ten digits or more give 0, which is out of range.
    const size_t n = digits.size() < 10 ? std::stoul(std::string(digits)) : 0;
    if (n >= 1 && n <= count) {
      referred[n - 1] = true;
      out += "\x1e" + std::to_string(first + n) + "\x1f";
    } else {
      out += "\\H" + std::string(digits) + "\\h";
    }
    // i moves to the 0x1F, and the loop's increment steps past it.
    i = end;
  }
  for (size_t k = 0; k < count; ++k)
    if (!referred[k]) out += "\x1e" + std::to_string(first + k + 1) + "\x1f";
  return out;
}

std::string lxm_join_notes(const std::vector<std::string>& bodies, std::string_view line_end) {
  std::string out;
  for (size_t i = 0; i < bodies.size(); ++i) {
    if (i > 0) out += line_end;
    out += "\\N" + std::to_string(i + 1) + "\\n ";
    out += bodies[i];
  }
  return out;
}

}  // namespace lexmere::text
