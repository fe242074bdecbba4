/*
 * Converts RTF into the output of a text_writer in one pass over the bytes. Braces push and pop
 * saved group state, backslashes start control words that are looked up in a table and dispatched
 * by kind, and all other bytes become characters. The current formatting lives in st_, which every
 * writer call receives, and each "}" restores it from the stack of saved groups. In collect mode
 * the run stops early on a stop request or on the first font that has no registry font, and the
 * output is then replaced by that font's name.
 */
#include "text/rtf_reader.h"

#include <algorithm>
#include <vector>

#include <glib.h>

#include "text/encoding_registry.h"
#include "text/lxm_codec.h"
#include "text/rtf_chars.h"
#include "text/rtf_control_words.h"
#include "text/rtf_scan.h"

namespace lexmere::text {
namespace {

// Deeper groups are counted but their state is not saved: a document of
// nothing but braces must not exhaust memory.
constexpr size_t kMaxSavedGroups = 4096;

struct saved_group {
  text_group_state state;
  int fallback;
};

class rtf_reader {
 public:
  rtf_reader(text_writer& w, std::string_view rtf, unsigned flags, std::string_view line_end, std::string& out)
      : w_(w), s_(rtf) {
    st_.flags = flags;
    st_.line_end = std::string(line_end);
    st_.output = &out;
  }

  void run();

 private:
  bool text_mode() const { return st_.text_mode(); }
  bool collect() const { return (st_.flags & kReadCollect) != 0; }

  void push();
  void pop();
  void control();
  void word(const rtf_control& c);
  void handler(int h, const rtf_control& c);
  void paragraph_property(int action, const rtf_control& c);
  void marker(const rtf_control& c);
  void text_byte();
  void emit(char32_t code);
  void hex_byte();
  void unicode(const rtf_control& c);
  void skip_group_and_pop();

  text_writer& w_;
  std::string_view s_;
  // The index of the next unread byte; each step leaves it past whatever it consumed.
  size_t pos_ = 0;
  text_reader_state st_;
  std::vector<saved_group> stack_;
  // The number of open groups, which exceeds stack_.size() once kMaxSavedGroups is reached.
  size_t depth_ = 0;
  int fallback_ = 1;
  bool utf8_in_ = false;
  int codepage_ = 1252;
  // The most recent control word; run trims trailing output when the text ends with \par.
  std::string_view last_word_;
  special_code_digits special_;
  int unmapped_row_ = -1;    // collect mode: the first font without a registry font
};

void rtf_reader::push() {
  ++depth_;
  if (stack_.size() < kMaxSavedGroups)
    stack_.push_back({text_group_state::save(st_), fallback_});
}

void rtf_reader::pop() {
  if (depth_ == 0) return;  // a "}" without a group is ignored
  // State is restored only when this group's push saved it. At the cap, for example, depth 4097
  // against 4096 saved entries restores nothing.
  if (stack_.size() == depth_) {
    const saved_group g = stack_.back();
    stack_.pop_back();
    g.state.restore(w_, st_);
    fallback_ = g.fallback;
  }
  --depth_;
  // Half-read special-code digits do not carry across a group end.
  special_.reset();
}

// Called after the group's "{" has been pushed: rtf_skip_group moves past the matching "}", and
// pop balances that push.
void rtf_reader::skip_group_and_pop() {
  pos_ = rtf_skip_group(s_, pos_);
  pop();
}

void rtf_reader::emit(char32_t code) {
  if (code == 0) return;  // would end the text
  if (code == 0xAD)
    w_.soft_hyphen(st_);
  else
    w_.put_char(st_, code);
}

// Unknown control words go straight into the output, bypassing the writer. For example, \foo12
// read by "lxm" in marked-up mode gives "{rtf2lxm: \\foo12}".
void rtf_reader::marker(const rtf_control& c) {
  // In marked-up text a lone backslash would start a code: it is doubled.
  const bool escape = w_.name() == "lxm" && !text_mode() && !(st_.flags & kReadUtf8Out);
  std::string m = "{rtf2";
  m += w_.name();
  m += escape ? ": \\\\" : ": \\";
  // A control symbol may be any byte: one that is no printable character
  // shows as "?" (it could be a font selector or end the text).
  for (char ch : c.word) m += ch >= 0x20 && ch < 0x7F ? ch : '?';
  if (c.has_param) m += std::to_string(c.param);
  m += '}';
  *st_.output += m;
}

void rtf_reader::unicode(const rtf_control& c) {
  // rtf_read_unicode takes the fallback count and returns the position where reading resumes.
  const rtf_escaped_char u = rtf_read_unicode(s_, c, fallback_, utf8_in_);
  pos_ = u.end;
  if (u.code) emit(u.code);
}

void rtf_reader::hex_byte() {
  // The hex byte is converted through the current font row; a result without a value leaves pos_
  // unchanged.
  const std::optional<rtf_escaped_char> c = rtf_read_hex_char(s_, pos_, st_.current_row());
  if (!c) return;
  pos_ = c->end;
  if (c->code) emit(c->code);  // a byte that does not convert is dropped
}

void rtf_reader::handler(int h, const rtf_control& c) {
  // Each case starts after the control word, and cases that read further move pos_ again.
  pos_ = c.end;
  switch (h) {
    case kSkipGroup: skip_group_and_pop(); break;
    case kHexByte: hex_byte(); break;
    case kSoftHyphen: w_.soft_hyphen(st_); break;
    case kNbHyphen: w_.nb_hyphen(st_); break;
    case kAnsiCodePage: codepage_ = c.param; break;
    case kCell:
      // In text mode cells are neither ended nor counted.
      if (!text_mode()) {
        w_.cell_end(st_);
        ++st_.cell_count;
      }
      break;
    case kCellEdge:
      if (st_.cell_edges.size() < kMaxCellEdges) st_.cell_edges.push_back(c.param);
      break;
    case kColourTable: {
      rtf_colours colours;
      pos_ = rtf_read_colour_table(s_, pos_, colours);
      st_.red = colours.red;
      st_.green = colours.green;
      st_.blue = colours.blue;
      // The table is read to its group end, so the group pushed at its "{" is popped here.
      pop();
      break;
    }
    case kDefaultFont: st_.default_font_row = c.param; break;
    case kFontTable:
      pos_ = rtf_read_font_table(s_, pos_, st_.font_map, text_mode());
      pop();
      // After the table, font row 0 is selected and passed to the writer.
      st_.font_row = 0;
      w_.set_property(st_, kPropFont, 0);
      break;
    case kParagraph: {
      // With kReadParIsSpace, unless paragraphs are forced, or anywhere inside a table, \par
      // becomes a space; text mode always ends the paragraph.
      const bool par_is_space = (st_.flags & kReadParIsSpace) && !st_.paragraphs_forced;
      if (text_mode() || (!par_is_space && !st_.inside_table)) {
        w_.paragraph_end(st_);
        st_.row_ended = false;
      } else {
        w_.put_char(st_, ' ');
      }
      break;
    }
    case kNoSuperSub: w_.end_subsup(st_); break;
    case kPicture:
      emit(0xFFFC);
      skip_group_and_pop();
      break;
    case kRow:
      w_.row_end(st_);
      st_.row_ended = true;
      st_.cell_count = 0;
      break;
    case kRowDefinition: st_.cell_edges.clear(); break;
    case kUnicode: unicode(c); break;
    case kFallbackCount: fallback_ = c.has_param ? std::clamp(c.param, 0, 16) : 1; break;
    case kUnicodePair: {
      // {\upr{ANSI text}{\*\ud{Unicode text}}}: the ANSI group is skipped,
      // the Unicode group read.
      const size_t n = s_.size();
      auto skip_space = [&] {
        while (pos_ < n && (s_[pos_] == ' ' || s_[pos_] == '\r' || s_[pos_] == '\n')) ++pos_;
      };
      skip_space();
      if (pos_ < n && s_[pos_] == '{') pos_ = rtf_skip_group(s_, pos_ + 1);
      skip_space();
      if (s_.substr(pos_).starts_with("{\\*\\ud") && (pos_ + 6 >= n || !g_ascii_isalpha(s_[pos_ + 6]))) {
        push();
        pos_ += 6;
        if (pos_ < n && s_[pos_] == ' ') ++pos_;
      }
      break;
    }
    case kUtf8: utf8_in_ = true; break;
    default: break;
  }
}

void rtf_reader::paragraph_property(int action, const rtf_control& c) {
  // Text mode ignores paragraph properties. Entering a table clears the first-line indent once,
  // and \fi-style indents are ignored inside tables.
  if (text_mode()) return;
  switch (action) {
    case kParInTable:
      if (!st_.inside_table) {
        st_.inside_table = true;
        st_.first_line_indent = 0;
      }
      break;
    case kParReset:
      st_.first_line_indent = 0;
      st_.inside_table = false;
      st_.centred = false;
      break;
    case kParIndent:
      if (!st_.inside_table) st_.first_line_indent = c.param;
      break;
  }
}

void rtf_reader::word(const rtf_control& c) {
  last_word_ = c.word;
  // A backslash before a line end is a paragraph end.
  if (c.word == "\n" || c.word == "\r") {
    handler(kParagraph, c);
    return;
  }
  // A word that is not in the table becomes a marker.
  const rtf_word* row = rtf_find_word(c.word);
  if (!row) {
    marker(c);
    pos_ = c.end;
    return;
  }
  switch (row->kind) {
    case kIgnore: pos_ = c.end; break;
    case kCharacter:
      pos_ = c.end;
      // Inside protected text, character words such as quotes are dropped.
      if (!st_.protect) emit(static_cast<char32_t>(row->value));
      break;
    case kProperty: {
      pos_ = c.end;
      // The explicit parameter wins, then the table default when the row has one, otherwise 0.
      const int param = c.has_param ? c.param : row->uses_default ? row->default_parameter : 0;
      if (row->value == kPropFont) {
        st_.font_row = param;
        // Only the first unmapped font is recorded; the main loop stops at its next check.
        if (collect() && st_.font_map[param].registry < 0 && unmapped_row_ < 0) unmapped_row_ = param;
      }
      if (row->value == kPropCentred) {
        // A repeated centring word while already centred is not sent to the writer again.
        if (st_.centred) break;
        st_.centred = true;
      }
      w_.set_property(st_, row->value, param);
      break;
    }
    case kParagraphProperty:
      pos_ = c.end;
      paragraph_property(row->value, c);
      break;
    case kHandler: handler(row->value, c); break;
  }
}

void rtf_reader::control() {
  const rtf_control c = rtf_read_control(s_, pos_);
  // An empty or NUL word means a backslash at the end of the input, so reading ends.
  if (c.word.empty() || c.word[0] == '\0') {  // a backslash at the very end
    pos_ = s_.size();
    return;
  }
  special_.reset();
  word(c);
}

void rtf_reader::text_byte() {
  const unsigned char b = static_cast<unsigned char>(s_[pos_]);
  // Protected red text (a nonzero colour index) is a special code: its hex digits go to special_,
  // and each completed byte goes to the writer.
  if (st_.protect && st_.colour != 0 && st_.colour == st_.red) {
    // A special code: pairs of hexadecimal digits are raw bytes.
    ++pos_;
    if (auto byte = special_.feed(static_cast<unsigned char>(b))) w_.special_code(st_, *byte);
    return;
  }
  // UTF-8 input: a valid sequence is decoded whole, while an invalid lead byte gives U+FFFD and
  // consumes only that byte.
  if (utf8_in_ && b >= 0x80) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s_.data()) + pos_;
    auto d = utf8_decode(p, reinterpret_cast<const unsigned char*>(s_.data()) + s_.size());
    if (d) {
      pos_ += static_cast<size_t>(d->length);
      emit(d->code);
    } else {
      ++pos_;
      emit(0xFFFD);
    }
    return;
  }
  ++pos_;
  // Otherwise the byte value is used directly as the code point.
  emit(b);
}

void rtf_reader::run() {
  // Setup order: writer init, default size, lxm_convert_begin, then begin_document;
  // lxm_convert_end closes the conversion at the end of run.
  w_.init(st_, st_.flags);
  st_.size = encoding_default_size();
  lxm_convert_begin(collect());
  w_.begin_document(st_);
  const size_t n = s_.size();
  while (pos_ < n) {
    if (collect()) {
      if (st_.stop || unmapped_row_ >= 0) break;
      // Progress as a percentage, e.g. position 500 of 1000 gives 50.
      st_.progress = static_cast<int>(pos_ * 100 / n);
    }
    const char ch = s_[pos_];
    if (ch == '\0') break;
    switch (ch) {
      case '\r':
      // Bare line ends carry no meaning in RTF and are skipped.
      case '\n': ++pos_; break;
      case '{':
        ++pos_;
        push();
        break;
      case '}':
        ++pos_;
        pop();
        break;
      case '\\': control(); break;
      default: text_byte();
    }
  }
  // A last paragraph ended by the text rather than by \par keeps its indent.
  w_.indent_last_paragraph(st_);
  w_.flush_line(st_);
  const bool stopped = collect() && (st_.stop || unmapped_row_ >= 0);
  // A stopped collect run skips trimming and the document end.
  if (!stopped) {
    if (last_word_ == "par") w_.trim_trailing(st_);
    w_.drop_empty_style(st_);
    w_.end_document(st_);
  }
  if (collect() && unmapped_row_ >= 0) *st_.output = "\\??" + st_.font_map[unmapped_row_].name;
  lxm_convert_end();
}

}  // namespace

void rtf_read(text_writer& writer, std::string_view rtf, unsigned flags, std::string_view line_end,
              std::string& output) {
  rtf_reader(writer, rtf, flags, line_end, output).run();
}

std::optional<std::string> rtf_read(std::string_view writer_name, std::string_view rtf, unsigned flags,
                                    std::string_view line_end) {
  std::unique_ptr<text_writer> w = make_text_writer(writer_name);
  // An unknown writer name gives no output at all.
  if (!w) return std::nullopt;
  std::string out;
  out.reserve(rtf.size() / 2);
  rtf_read(*w, rtf, flags, line_end, out);
  return out;
}

std::string rtf_to_lxm(std::string_view rtf, unsigned flags, std::string_view line_end) {
  return *rtf_read("lxm", rtf, flags, line_end);
}

}  // namespace lexmere::text
