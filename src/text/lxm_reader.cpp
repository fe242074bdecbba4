/*
 * Turns marked-up text into text_writer calls without building RTF. lxm_read runs begin, the lexer
 * and end over one reader_sink. Each token changes the shared text_reader_state and calls the
 * writer as the RTF reader would for the RTF the RTF writer makes of that token. RTF groups are
 * mimicked by push and pop, which save and restore that state; special codes and protected groups
 * are recognised from it. Blanks are held back in pending_spaces_ until something else is written,
 * so that a cell end can take them back.
 */
#include "text/lxm_reader.h"

#include <algorithm>
#include <cstdio>

#include "text/encoding_registry.h"
#include "text/lxm_codec.h"
#include "text/lxm_lexer.h"
#include "text/rtf_scan.h"
#include "text/rtf_writer.h"

namespace lexmere::text {
namespace {

// Each token does to the writer what the RTF reader does on reading the
// RTF the RTF writer makes of it.
class reader_sink final : public lxm_lexer_sink {
 public:
  // runs_ is null when the writer is not an ascii_run_writer; ascii then falls back to single
  // characters.
  reader_sink(text_writer& w, text_reader_state& st, std::vector<std::string>* notes)
      : w_(w), runs_(dynamic_cast<ascii_run_writer*>(&w)), st_(st), notes_(notes) {}

  void begin(unsigned flags);
  void end();

  void font(int registry) override {
    flush_spaces();
    property(kPropFont, registry);
    empty_group();
  }
  void character(char32_t code, int) override {
    // Printable ASCII other than braces and backslash goes straight to the writer. Inside a
    // special code, such a character goes through text instead, to be read as a hex digit.
    if (code >= 0x20 && code < 0x7F && code != '{' && code != '}' && code != '\\' && !in_special()) {
      if (code == ' ') {
        ++pending_spaces_;  // the cell end may take it back
        return;
      }
      flush_spaces();
      w_.put_char(st_, code);
      return;
    }
    flush_spaces();
    if (code == '{' || code == '}' || code == '\\') {  // written escaped: a control symbol
      if (!st_.protect) emit(code);
      return;
    }
    std::string bytes;
    append_utf8(bytes, code);
    text(bytes);
  }
  void ascii(std::string_view run) override {
    // '}' must go through character to be written as a control symbol, and a special code's bytes
    // must go through text. Only other runs go to the writer whole.
    if (!runs_ || in_special() || run.find('}') != std::string_view::npos) {
      lxm_lexer_sink::ascii(run);
      return;
    }
    // Blanks at the end wait: a cell end may take them back.
    const size_t last = run.find_last_not_of(' ');
    const size_t body = last == std::string_view::npos ? 0 : last + 1;
    if (body) {
      flush_spaces();
      runs_->put_ascii(st_, run.substr(0, body));
    }
    // "ab  " writes "ab" and leaves two blanks pending.
    pending_spaces_ += static_cast<int>(run.size() - body);
  }
  void space() override { ++pending_spaces_; }
  void tab() override {
    flush_spaces();
    text("\t");
  }
  void paragraph(bool, lxm_indent indent, char argument) override {
    flush_spaces();
    par();
    pard();
    write_indent(indent);
    if (argument) character(static_cast<unsigned char>(argument), 0);
  }
  void special(int font, unsigned code, bool continued) override {
    flush_spaces();
    char buf[32];
    // Font 2 with code 0xA0B1 gives "<S-02a0b1>"; a code that follows directly gives "<S-a0b1>".
    if (continued)
      std::snprintf(buf, sizeof buf, "<S-%03x>", code);
    else
      std::snprintf(buf, sizeof buf, "<S-0%d%04x>", font, code);
    // The group is protected and red, which is what in_special tests, so text feeds these bytes to
    // special_code_digits.
    push();
    property(kPropProtected, 1);
    property(kPropColour, kRed);
    text(buf);
    pop();
  }
  void style(char letter) override;
  void link_begin(std::string_view hidden) override {
    flush_spaces();
    push();
    property(kPropColour, kBlue);
    property(kPropUnderline, 1);
    property(kPropHidden, 1);
    // The target is written with its braces and backslashes escaped.
    size_t from = 0;
    for (size_t i = 0; i < hidden.size(); ++i) {
      const char c = hidden[i];
      if (c != '{' && c != '}' && c != '\\') continue;
      text(hidden.substr(from, i - from));
      if (!st_.protect) emit(static_cast<unsigned char>(c));
      from = i + 1;
    }
    text(hidden.substr(from));
    // The target is hidden. The group stays open, blue and underlined, for the visible text until
    // link_end pops it.
    property(kPropHidden, 0);
  }
  void link_end() override {
    flush_spaces();
    pop();
  }
  void footnote(long long number) override {
    flush_spaces();
    push();
    property(kPropProtected, 1);
    property(kPropColour, kGreen);
    property(kPropSuperscript, 1);
    text(std::to_string(number));
    pop();
  }
  void table_start(const std::vector<long long>& cell_edges) override {
    flush_spaces();
    st_.cell_edges.clear();
    for (long long edge : cell_edges)
      if (st_.cell_edges.size() < kMaxCellEdges) st_.cell_edges.push_back(static_cast<int>(std::min<long long>(edge, INT32_MAX)));
  }
  void first_cell() override {
    flush_spaces();
    if (!st_.text_mode() && !st_.inside_table) {
      st_.inside_table = true;
      st_.first_line_indent = 0;
    }
    empty_group();
  }
  void cell_end() override {
    // Up to two pending blanks are taken back, then the two of "  \cell" are added. So 3 pending
    // become 3, 1 becomes 2, and 0 becomes 2.
    pending_spaces_ = std::max(0, pending_spaces_ - 2);
    pending_spaces_ += 2;
    flush_spaces();
    cell();
    empty_group();
  }
  void row_end(bool table_ends, lxm_indent indent) override {
    flush_spaces();
    cell();
    w_.row_end(st_);
    st_.row_ended = true;
    st_.cell_count = 0;
    if (!table_ends) return;
    pard();
    write_indent(indent);
  }
  bool takes_notes() const override { return notes_ != nullptr; }
  void note(std::string_view body, size_t, unsigned) override { notes_->emplace_back(body); }

 private:
  // The colour table of the header: red, green, blue.
  static constexpr int kRed = 1, kGreen = 2, kBlue = 3;

  // A special code's group is recognised by being protected and coloured with the header's red.
  bool in_special() const { return st_.protect && st_.colour != 0 && st_.colour == st_.red; }
  void push() {
    ++depth_;
    stack_.push_back(text_group_state::save(st_));
  }
  void pop();
  void empty_group() {
    push();
    pop();
  }
  // kPropCentred reaches the writer once per paragraph; pard clears the flag.
  void property(int which, int value) {
    if (which == kPropFont) st_.font_row = value;
    if (which == kPropCentred) {
      if (st_.centred) return;
      st_.centred = true;
    }
    w_.set_property(st_, which, value);
  }
  void emit(char32_t code) {
    if (code == 0) return;
    // Zero is dropped, and U+00AD becomes the writer's soft hyphen.
    if (code == 0xAD)
      w_.soft_hyphen(st_);
    else
      w_.put_char(st_, code);
  }
  void text(std::string_view bytes);
  void flush_spaces() {
    for (; pending_spaces_ > 0; --pending_spaces_) w_.put_char(st_, ' ');
  }
  void par() {
    // In text mode this is always a paragraph end. Otherwise it is a blank inside a table, or when
    // the read flags ask for one and paragraphs are not forced.
    const bool par_is_space = (st_.flags & kReadParIsSpace) && !st_.paragraphs_forced;
    if (st_.text_mode() || (!par_is_space && !st_.inside_table)) {
      w_.paragraph_end(st_);
      st_.row_ended = false;
    } else {
      w_.put_char(st_, ' ');
    }
  }
  void pard() {
    if (st_.text_mode()) return;
    st_.first_line_indent = 0;
    st_.inside_table = false;
    st_.centred = false;
  }
  void write_indent(lxm_indent indent) {
    if (indent == lxm_indent::none || st_.text_mode() || st_.inside_table) return;
    st_.first_line_indent = indent == lxm_indent::hanging ? -720 : 0;
  }
  void cell() {
    if (st_.text_mode()) return;
    w_.cell_end(st_);
    ++st_.cell_count;
  }

  text_writer& w_;
  ascii_run_writer* runs_;  // nullptr when the writer takes characters one by one
  text_reader_state& st_;
  std::vector<std::string>* notes_;
  std::vector<text_group_state> stack_;
  size_t depth_ = 0;
  int pending_spaces_ = 0;  // blanks not given to the writer yet
};

void reader_sink::pop() {
  // A pop with no open group does nothing.
  if (depth_ == 0) return;
  const text_group_state g = stack_.back();
  stack_.pop_back();
  --depth_;
  g.restore(w_, st_);
}

// Bytes of RTF text, read as the RTF reader reads them in the UTF-8
// flavour: line ends are layout, a special code's hex digits are its bytes.
void reader_sink::text(std::string_view bytes) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = p + bytes.size();
  special_code_digits special;
  while (p < end) {
    const unsigned char b = *p;
    if (b == '\r' || b == '\n') {
      ++p;
      continue;
    }
    if (in_special()) {
      ++p;
      // Each completed byte from the digit reader goes to the writer as part of the special code.
      if (auto byte = special.feed(b)) w_.special_code(st_, *byte);
      continue;
    }
    if (b >= 0x80) {
      if (auto d = utf8_decode(p, end)) {
        p += d->length;
        emit(d->code);
      } else {
        // An invalid or cut-off sequence costs one byte and gives U+FFFD.
        ++p;
        emit(0xFFFD);
      }
      continue;
    }
    ++p;
    emit(b);
  }
}

void reader_sink::style(char letter) {
  flush_spaces();
  switch (letter) {
    case 'B': property(kPropBold, 1); break;
    case 'b': property(kPropBold, 0); break;
    case 'I': property(kPropItalic, 1); break;
    case 'i': property(kPropItalic, 0); break;
    case 'U': property(kPropUnderline, 1); break;
    case 'u': property(kPropUnderline, 0); break;
    case 'H': property(kPropSuperscript, 1); break;
    case 'L': property(kPropSubscript, 1); break;
    case 'h':
    case 'l': w_.end_subsup(st_); break;
    case 'C': property(kPropSize, encoding_small_size()); break;
    case 'c': property(kPropSize, encoding_default_size()); break;
    case 'K': property(kPropSmallCaps, 1); break;
    case 'k': property(kPropSmallCaps, 0); break;
    case 'Z': property(kPropCentred, 0); break;
    // Other letters change nothing and write no group.
    default: return;
  }
  empty_group();
}

// The header: "{\urtf1\ansi", the font table (read back from the header
// itself, so that each row finds the registry font the RTF reader finds
// for it), the colour table, "\f0\uc1\fs<default size>{}".
void reader_sink::begin(unsigned flags) {
  w_.init(st_, flags);
  st_.size = encoding_default_size();
  // The conversion scope opens here, with no-escape off, and is closed in end.
  lxm_convert_begin(false);
  w_.begin_document(st_);
  // The document group, popped in end.
  push();
  const rtf_font_map registry = rtf_registry_font_map();
  const std::string header = rtf_header_new(st_.text_mode(), &registry, true);
  const size_t table = header.find("\\fonttbl");
  // The font table is read inside a group of its own, so it leaves no state behind.
  push();
  // table + 8 is just past "\fonttbl".
  rtf_read_font_table(header, table + 8, st_.font_map, st_.text_mode());
  pop();
  st_.font_row = 0;
  w_.set_property(st_, kPropFont, 0);
  st_.red = kRed;
  st_.green = kGreen;
  st_.blue = kBlue;
  empty_group();  // the colour table's group
  property(kPropFont, 0);
  property(kPropSize, encoding_default_size());
  empty_group();
}

void reader_sink::end() {
  flush_spaces();
  // The document group is closed before the writer finishes the last paragraph and the document.
  pop();
  w_.indent_last_paragraph(st_);  // as the RTF reader does at its end
  w_.flush_line(st_);
  w_.drop_empty_style(st_);
  w_.end_document(st_);
  lxm_convert_end();
}

}  // namespace

void lxm_read(text_writer& writer, std::string_view text, unsigned rtf_flags, unsigned read_flags,
              std::string_view line_end, std::string& output, std::vector<std::string>* notes) {
  text_reader_state st;
  st.flags = read_flags;
  st.line_end = std::string(line_end);
  st.output = &output;
  reader_sink sink(writer, st, notes);
  // begin must come before the lexer and end after it, because begin opens the conversion scope
  // and the document group that end closes.
  sink.begin(read_flags);
  // Replacement pairs are applied unless the text is raw.
  const std::string paired = rtf_flags & kRtfRaw ? std::string(text) : encoding_apply_pairs(text);
  int font = 0;
  lxm_lex(paired, rtf_flags | kRtfUtf8Flavour, sink, font, true);
  sink.end();
}

}  // namespace lexmere::text
