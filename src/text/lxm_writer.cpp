/*
 * Builds marked-up text from a reader's calls, one line at a time in line_, and moves each line
 * into st.output at paragraph and row ends. Character properties become backslash style codes, the
 * green colour run a footnote number framed by 0x1E and 0x1F, and the blue one a "\X" ... "\x"
 * link. Characters are encoded for the current font, and the writer tracks the selector in force
 * (selector_, selector_change_) so that wrapping, 0x7F returns and the recompression of
 * multi-character values stay consistent. init must run first: it sets the UTF-8 and
 * byte-order-mark modes and builds the value_tail_ table that put_char and append_encoded consult.
 */
#include "text/lxm_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <glib.h>

#include "text/ascii_span.h"
#include "text/encoding_registry.h"
#include "text/encoding_state.h"
#include "text/lxm_codec.h"
#include "text/rtf_chars.h"
#include "text/string_functions.h"

namespace lexmere::text {
namespace {

using uchar = unsigned char;

// Bytes 1 to 7 switch the font for the bytes that follow; every other byte is text or a code.
bool is_selector(uchar b) { return b >= 1 && b <= 7; }

// Only upper-case letters are mapped; any other letter gives no bit, so style_code cannot toggle a
// style for it.
unsigned style_bit(char upper) {
  switch (upper) {
    case 'B': return kStyleBold;
    case 'C': return kStyleSmall;
    case 'H': return kStyleSuper;
    case 'I': return kStyleItalic;
    case 'K': return kStyleSmallCaps;
    case 'L': return kStyleSub;
    case 'U': return kStyleUnderline;
    case 'X': return kStyleLink;
    default: return 0;
  }
}

// The order in which styles are brought back or switched off.
constexpr char kStyleOrder[] = {'B', 'C', 'H', 'I', 'K', 'L', 'U'};

// True when the backslash at i starts a code (it is not the second half of
// an escaped backslash "\\").
bool backslash_starts_code(std::string_view s, size_t i) {
  // Counts the unbroken run of backslashes ending at i; `run <= i` stops before reading below
  // index 0. With "\\\B" and i = 2 the run is 3, which is odd, so that backslash opens "\B"; with
  // "\\" and i = 1 the run is 2, which is even.
  size_t run = 0;
  while (run <= i && s[i - run] == '\\') ++run;
  return run % 2 == 1;
}

// A two-byte code at the end of s[0, end): a backslash and one of `letters`.
bool code_before(std::string_view s, size_t end, std::string_view letters) {
  // The parity check stops "\\x" (an escaped backslash followed by the letter x) from being taken
  // for the code "\x".
  return end >= 2 && s[end - 2] == '\\' && letters.find(s[end - 1]) != std::string_view::npos &&
         backslash_starts_code(s, end - 2);
}

// Style codes in both cases; "\X", "\Z" and other codes are not listed here, so they count toward
// the width.
constexpr std::string_view kWidthlessCodes = "BbCcHhIiKkLlUu";

}  // namespace

size_t lxm_visible_width(std::string_view line, bool utf8) {
  std::string plain;
  plain.reserve(line.size());
  // First pass: style codes are dropped and "\\" becomes one backslash, so the counting below sees
  // only shown bytes.
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      if (kWidthlessCodes.find(line[i + 1]) != std::string_view::npos) {
        ++i;
        continue;
      }
      if (line[i + 1] == '\\') {  // an escaped backslash shows as one
        plain += '\\';
        ++i;
        continue;
      }
    }
    plain += line[i];
  }
  size_t width = 0;
  if (utf8) {
    const char* p = plain.data();
    const char* end = p + plain.size();
    while (p < end) {
      gunichar c = g_utf8_get_char_validated(p, end - p);
      // Invalid or truncated UTF-8 counts as one column per byte and moves on by one byte, so the
      // loop always ends.
      if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
        ++width;
        ++p;
        continue;
      }
      if (!g_unichar_iszerowidth(c)) ++width;
      p = g_utf8_next_char(p);
    }
    return width;
  }
  // cvtran puts a selector before each encoded character. A selector followed by a byte above 0xA0
  // stands for a three-byte character of three columns, e.g. "\x02\xB1\xB2" gives 3.
  const std::string per_char = cvtran(plain);
  for (size_t i = 0; i < per_char.size();) {
    const uchar b = static_cast<uchar>(per_char[i]);
    if (is_selector(b) && i + 1 < per_char.size() && static_cast<uchar>(per_char[i + 1]) > 0xA0) {
      width += 3;
      i += 3;
    } else {
      ++width;
      ++i;
    }
  }
  return width;
}

std::string& lxm_writer::output(text_reader_state& st) {
  // The byte-order mark is added only while the output is still empty, so each document gets it at
  // most once.
  if (byte_order_mark_ && st.output->empty()) *st.output = "\xEF\xBB\xBF";
  return *st.output;
}

void lxm_writer::reset_line_tracking() {
  selector_ = 0;
  // -1 means the selector has not changed on this line; recompress compares this position with
  // where a value starts.
  selector_change_ = -1;
  last_break_ = 0;
}

void lxm_writer::init(text_reader_state& st, unsigned flags) {
  line_.clear();
  reset_line_tracking();
  last_cell_end_ = 0;
  cell_in_row_ = false;
  utf8_ = (flags & kReadUtf8Out) != 0;
  byte_order_mark_ = (flags & kReadByteOrderMark) != 0;
  deferred_pending_ = false;
  value_tail_.fill(false);
  has_values_ = false;
  // Each non-empty value of a multi-character entry marks its last byte, so a line whose last byte
  // is unmarked cannot end in any value.
  for (const multi_char_entry& m : encoding_state().multi) {
    if (m.value.empty()) continue;
    value_tail_[static_cast<uchar>(m.value.back())] = true;
    has_values_ = true;
  }
}

void lxm_writer::close_colour_run(text_reader_state& st) {
  st.font = st.saved_font;
  st.colour = 0;
}

void lxm_writer::style_code(text_reader_state& st, char letter) {
  if (st.text_mode()) return;
  const char upper = static_cast<char>(g_ascii_toupper(letter));
  const bool on = letter == upper;
  const unsigned bit = style_bit(upper);
  // A property that matches the current style writes nothing, so repeated properties leave no
  // codes.
  if (on == ((st.styles & bit) != 0)) return;
  st.styles ^= bit;
  selector_ = 0;  // a style code ends a font run

  // Inside the footnote colour run, superscript on and off become 0x1E and 0x1F around the number
  // instead of "\H" and "\h", and switching superscript off also ends the run.
  if (st.colour != 0 && st.colour == st.green) {
    if (letter == 'H') {
      line_ += '\x1E';
      return;
    }
    if (letter == 'h') {
      line_ += '\x1F';
      close_colour_run(st);
      return;
    }
    if (st.styles & kStyleSuper) {  // inside the footnote number: keep the digits together
      const size_t mark = line_.rfind('\x1E');
      const char code[2] = {'\\', letter};
      // Another code inside the number goes just after the 0x1E mark, ahead of the digits, so they
      // stay together; with no mark on the line it is appended.
      line_.insert(mark == std::string::npos ? line_.size() : mark + 1, code, 2);
      return;
    }
  }
  if (st.colour != 0 && st.colour == st.blue) {
    if (letter == 'U') {
      // Underline inside the link run opens a link. If the line ends with "\x", that close is
      // removed, so two neighbouring links become one.
      if (code_before(line_, line_.size(), "x"))
        line_.resize(line_.size() - 2);  // adjacent link runs join
      else
        line_ += "\\X";
      return;
    }
    if (letter == 'u') {
      line_ += "\\x";
      close_colour_run(st);
      return;
    }
  }
  line_ += '\\';
  line_ += letter;
}

void lxm_writer::set_property(text_reader_state& st, int property, int value) {
  const bool text_mode = st.text_mode();
  switch (property) {
    case kPropPlain:
      st.font = rtf_row_font(st.font_map[st.default_font_row]);
      if (!text_mode) {
        for (char c : kStyleOrder) style_code(st, static_cast<char>(g_ascii_tolower(c)));
        st.size = encoding_default_size();
      }
      set_property(st, kPropColour, 0);
      break;
    case kPropBold: style_code(st, value ? 'B' : 'b'); break;
    case kPropItalic: style_code(st, value ? 'I' : 'i'); break;
    case kPropUnderline: style_code(st, value ? 'U' : 'u'); break;
    case kPropSmallCaps: style_code(st, value ? 'K' : 'k'); break;
    // Subscript and superscript exclude each other: switching one on first switches the other off.
    case kPropSubscript:
      if (value) {
        style_code(st, 'h');
        style_code(st, 'L');
      } else {
        style_code(st, 'l');
      }
      break;
    case kPropSuperscript:
      if (value) {
        style_code(st, 'l');
        style_code(st, 'H');
      } else {
        style_code(st, 'h');
      }
      break;
    case kPropColour:
      // Only one colour run is open at a time. Another colour that arrives while a run is open is
      // ignored, and green or red sets font -1, which put_char encodes as font 0 and kPropFont
      // leaves alone.
      if (value != 0 && st.colour == 0) {
        st.colour = value;
        st.saved_font = st.font;
        if (value == st.green || value == st.red) st.font = -1;
        // A run that opens inside its style starts its number or link at once.
        if (!text_mode && value == st.green && (st.styles & kStyleSuper)) {
          // The superscript is the number's own: its code gives way to 0x1E.
          if (code_before(line_, line_.size(), "H"))
            line_.resize(line_.size() - 2);
          else
            line_ += "\\h";
          line_ += '\x1E';
          selector_ = 0;
        } else if (!text_mode && value == st.blue && (st.styles & kStyleUnderline)) {
          if (code_before(line_, line_.size(), "x"))
            line_.resize(line_.size() - 2);
          else
            line_ += "\\X";
          selector_ = 0;
        }
      } else if (value == 0 && st.colour != 0) {
        const bool footnote_open = st.colour == st.green && (st.styles & kStyleSuper);
        const bool link_open = st.colour == st.blue && (st.styles & kStyleUnderline);
        // A footnote or link that is still open stays open here; style_code ends it when the
        // superscript or underline goes off.
        if (!footnote_open && !link_open) close_colour_run(st);
      }
      break;
    case kPropFont:
      if (!text_mode && !(st.colour != 0 && (st.colour == st.green || st.colour == st.red)))
        st.font = rtf_row_font(st.font_map[value]);
      break;
    case kPropSize:
      if (value == st.size) break;
      st.size = value;
      // A size at or below the small size turns on "\C"; any larger size turns it off. style_code
      // writes nothing when the style is already in that state.
      style_code(st, value <= encoding_small_size() ? 'C' : 'c');
      break;
    case kPropProtected: st.protect = value != 0; break;
    case kPropCentred:
      if (!text_mode) {
        line_ += "\\Z";
        selector_ = 0;
      }
      break;
    default: break;
  }
}

void lxm_writer::end_subsup(text_reader_state& st) {
  style_code(st, 'h');
  style_code(st, 'l');
}

void lxm_writer::pop_style(text_reader_state& st, unsigned saved_styles) {
  if (st.text_mode()) return;
  for (char c : kStyleOrder) {
    const unsigned bit = style_bit(c);
    // Only styles that differ from saved_styles are switched, in kStyleOrder; the link bit is not
    // in that order and is not restored.
    if ((st.styles & bit) != (saved_styles & bit)) style_code(st, saved_styles & bit ? c : static_cast<char>(g_ascii_tolower(c)));
  }
}

void lxm_writer::collect_record(text_reader_state& st, char32_t code) {
  const rtf_font_row& row = st.current_row();
  char head[64];
  // The record holds the progress, the font row's name, the code in four hex digits and a
  // one-character RTF document in that row's charset; st.stop then asks the reader to stop.
  std::snprintf(head, sizeof head, "{\\?[%d%%] ", st.progress);
  line_ += head;
  line_ += row.name;
  std::snprintf(head, sizeof head, ";%04X{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset%d ", static_cast<unsigned>(code),
                row.charset);
  line_ += head;
  line_ += row.name;
  line_ += ";}}\\fs60\\par\\qc ";
  if (code < 256) {
    std::snprintf(head, sizeof head, "\\'%02x", static_cast<unsigned>(code));
    line_ += head;
  } else {
    rtf_append_unicode(line_, code, 1);
  }
  line_ += "\\par}}";
  st.stop = true;
}

void lxm_writer::put_char(text_reader_state& st, char32_t code) {
  const bool text_mode = st.text_mode();
  // A backslash of the text is written "\\": alone it would start a code,
  // in UTF-8 text as well, which is read with its codes.
  if (code == '\\' && !text_mode) {
    line_ += "\\\\";
    selector_ = 0;
    wrap(st);
    return;
  }
  // In UTF-8 mode each character is appended as it is, without font encoding or wrapping.
  if (utf8_) {
    append_utf8(line_, code);
    return;
  }
  // Fast path: printable ASCII in font 0 stands for itself.
  if (code >= 0x20 && code <= 0x7D && st.font <= 0 && !deferred_pending_ && !(has_values_ && value_tail_[code])) {
    if (selector_ != 0) selector_change_ = static_cast<ptrdiff_t>(line_.size());
    selector_ = 0;
    line_ += static_cast<char>(code);
    if (st.flags & kReadWrap) wrap(st);
    return;
  }
  const int font = st.font < 0 ? 0 : st.font;
  const std::string text = lxm_from_unichar(code, font, selector_);
  // No encoding in this font: with kReadCollect a name that does not start with 0x11 becomes a
  // record. deferred_pending_ is set either way, so the next character also leaves the fast path.
  if (text.empty()) {
    if (st.flags & kReadCollect) {
      const std::string name = encoding_symbol_name(code, font, selector_);
      const bool deferred = !name.empty() && name[0] == '\x11';
      if (!deferred) collect_record(st, code);
    }
    // A deferred name waits for the next character in the conversion scope.
    deferred_pending_ = true;
    return;
  }
  deferred_pending_ = false;
  append_encoded(st, text);
  wrap(st);
  if (st.output->empty() && !line_.empty() && line_[0] == '\x15') st.paragraphs_forced = true;
}

void lxm_writer::put_ascii(text_reader_state& st, std::string_view run) {
  // Each of these states sends put_char off its fast path or needs wrapping, so the run goes
  // through put_char one byte at a time.
  if (utf8_ || st.font > 0 || deferred_pending_ || has_values_ || (st.flags & kReadWrap)) {
    for (char c : run) put_char(st, static_cast<unsigned char>(c));
    return;
  }
  // put_char's fast path, once for each stretch of characters it would
  // copy as they are.
  size_t i = 0;
  while (i < run.size()) {
    size_t j = i + ascii_span(run.substr(i), 0, 0x7D, '\\');
    if (j > i) {
      if (selector_ != 0) selector_change_ = static_cast<ptrdiff_t>(line_.size());
      selector_ = 0;
      line_.append(run, i, j - i);
    }
    // The byte that ended the span (a backslash or a byte outside the span's range) goes through
    // put_char alone.
    if (j < run.size()) put_char(st, static_cast<unsigned char>(run[j++]));
    i = j;
  }
}

void lxm_writer::append_encoded(text_reader_state& st, const std::string& text) {
  const bool text_mode = st.text_mode();
  const uchar first = static_cast<uchar>(text[0]);
  // An encoded character starts with its selector; when that selector is already in force, the
  // repeated byte is dropped.
  if (!text_mode && first == selector_) {
    line_.append(text, 1, std::string::npos);  // the selector is already in force
    return;
  }
  const int previous = selector_;
  selector_ = is_selector(first) ? first : 0;
  if (selector_ != previous) selector_change_ = static_cast<ptrdiff_t>(line_.size());
  // A high byte that follows a selector run is put after 0x7F, so it is read in font 0.
  if (!text_mode && previous != 0 && first >= 0x80) line_ += '\x7F';
  line_ += text;
  if (selector_ == 0 && has_values_ && value_tail_[static_cast<uchar>(line_.back())]) recompress(st);
}

// Back in font 0, a line ending with the value of a multi-character entry
// gets the entry's name instead.
void lxm_writer::recompress(text_reader_state& st) {
  for (const multi_char_entry& m : encoding_state().multi) {
    // The first matching entry in encoding_state().multi wins.
    if (m.value.empty() || m.name.empty() || m.value.size() > line_.size()) continue;
    if (line_.compare(line_.size() - m.value.size(), m.value.size(), m.value) != 0) continue;
    const size_t at = line_.size() - m.value.size();
    line_.resize(at);
    // 0x7F is needed when the name starts with a high byte, the removed value began exactly where
    // the selector last changed, and no 0x7F is already there.
    const bool needs_return = !st.text_mode() && static_cast<uchar>(m.name[0]) >= 0x80 &&
                              (line_.empty() || line_.back() != '\x7F') &&
                              selector_change_ == static_cast<ptrdiff_t>(at) && at > 0;
    if (needs_return) line_ += '\x7F';
    line_ += m.name;
    const uchar first = static_cast<uchar>(m.name[0]);
    if (is_selector(first)) selector_ = first;
    return;
  }
}

void lxm_writer::wrap(text_reader_state& st) {
  if (!(st.flags & kReadWrap)) return;
  // The length is measured in bytes since the last break, not in columns; a stretch under 80 bytes
  // is left alone.
  if (last_break_ > line_.size() || line_.size() - last_break_ < 80) return;
  // Table lines are never wrapped: in text mode these are lines that start with 0x14, otherwise
  // lines inside a table.
  if (st.text_mode() ? line_[0] == '\x14' : st.inside_table) return;
  size_t end = line_.size();
  while (end > last_break_ && line_[end - 1] == ' ') --end;
  size_t blank = std::string::npos;
  for (size_t i = end; i > last_break_; --i)
    if (line_[i - 1] == ' ') {
      blank = i - 1;
      break;
    }
  if (blank == std::string::npos) return;
  line_.replace(blank, 1, st.line_end);
  // One byte became line_end.size() bytes, so a selector change past the blank moves by the
  // difference.
  if (selector_change_ > static_cast<ptrdiff_t>(blank))
    selector_change_ += static_cast<ptrdiff_t>(st.line_end.size()) - 1;
  last_break_ = blank + st.line_end.size();
}

// Goes through put_char like any character, so it is encoded, wrapped and tracked the same way.
void lxm_writer::line_break(text_reader_state& st) { put_char(st, 0xF115); }

void lxm_writer::soft_hyphen(text_reader_state& st) {
  line_ += "\\-";
  selector_ = 0;
}

void lxm_writer::nb_hyphen(text_reader_state& st) {
  if (utf8_) {
    append_utf8(line_, 0x2011);
    return;
  }
  // 0xCD is a font-0 byte, so after a selector it needs 0x7F before it.
  if (selector_ != 0) line_ += '\x7F';  // the byte belongs to font 0
  selector_ = 0;
  line_ += '\xCD';
}

void lxm_writer::special_code(text_reader_state& st, unsigned char byte) {
  if (byte == 0) return;  // would end the text
  if (is_selector(byte)) {
    // A selector already in force is not written a second time.
    if (byte == selector_) return;  // already in force
    selector_ = byte;
    selector_change_ = static_cast<ptrdiff_t>(line_.size());
  }
  line_ += static_cast<char>(byte);
}

void lxm_writer::special_string(text_reader_state& st, std::string_view bytes) {
  for (char b : bytes) special_code(st, static_cast<unsigned char>(b));
}

void lxm_writer::cell_end(text_reader_state& st) {
  // The length is taken before padding and the 0x14 mark, so row_end can cut both off the row's
  // last cell.
  last_cell_end_ = line_.size();
  cell_in_row_ = true;
  if (!line_.empty() && line_.back() != ' ' && st.cell_count < st.cell_edges.size()) {
    // Columns beyond a sensible page width are not padded out.
    const size_t column = std::min<size_t>(static_cast<size_t>(std::max(st.cell_edges[st.cell_count], 0)) / 120, 1024);
    const size_t width = lxm_visible_width(line_, utf8_);
    if (width < column) line_.append(column - width, ' ');
  }
  selector_ = 0;
  line_ += '\x14';
}

void lxm_writer::row_end(text_reader_state& st) {
  // The 0x14 goes to the output ahead of the row's line, so in marked-up mode each row starts with
  // one.
  if (!st.text_mode()) output(st) += '\x14';
  // The row ends with its last cell: what follows the last cell mark (its
  // padding and mark) is dropped. A row without any cell keeps its text.
  if (cell_in_row_ && last_cell_end_ <= line_.size()) line_.resize(last_cell_end_);
  flush_line(st);
  last_cell_end_ = 0;
  cell_in_row_ = false;
  output(st) += st.line_end;
}

void lxm_writer::paragraph_end(text_reader_state& st) {
  // A first-line indent puts a tab before the paragraph; indent_last_paragraph does the same, but
  // only when the line holds text.
  if (st.first_line_indent != 0) output(st) += '\t';
  flush_line(st);
  last_cell_end_ = 0;
  cell_in_row_ = false;
  output(st) += st.line_end;
}

void lxm_writer::indent_last_paragraph(text_reader_state& st) {
  if (st.first_line_indent != 0 && !line_.empty()) output(st) += '\t';
}

void lxm_writer::flush_line(text_reader_state& st) {
  output(st) += line_;
  line_.clear();
  reset_line_tracking();
}

void lxm_writer::discard_line() {
  line_.clear();
  reset_line_tracking();
}

void lxm_writer::drop_final_blank() {
  if (!line_.empty() && line_.back() == ' ') line_.pop_back();
}

void lxm_writer::trim_trailing(text_reader_state& st) {
  std::string& out = *st.output;
  size_t end = out.size();
  while (code_before(out, end, "BbCcHhIiKkLlUuXx")) end -= 2;
  const std::string& le = st.line_end;
  if (!le.empty() && end >= le.size() && out.compare(end - le.size(), le.size(), le) == 0) {
    out.erase(end - le.size(), le.size());
  } else if (!st.text_mode() && (st.flags & kReadParIsSpace) && end > 0 && out[end - 1] == ' ') {
    out.erase(end - 1, 1);
  }
}

void lxm_writer::drop_empty_style(text_reader_state& st) {
  if (st.text_mode()) return;
  std::string& out = *st.output;
  // Opening codes left at the end of the output open nothing: they are removed and their bits
  // cleared. The styles still open are then closed in line_, which is flushed.
  while (code_before(out, out.size(), "BCHIKLUX")) {
    const char letter = out.back();
    st.styles &= ~style_bit(letter);
    if (letter == 'X') st.styles &= ~kStyleUnderline;  // a link is opened by underline
    out.resize(out.size() - 2);
  }
  for (char c : kStyleOrder)
    if (st.styles & style_bit(c)) style_code(st, static_cast<char>(g_ascii_tolower(c)));
  flush_line(st);
}

}  // namespace lexmere::text
