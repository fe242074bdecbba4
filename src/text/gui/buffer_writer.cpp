#include "text/gui/buffer_writer.h"

#include <algorithm>
#include <cstring>

#include "text/encoding_registry.h"
#include "text/lxm_codec.h"

namespace lexmere::textgui {

using namespace text;

namespace {

constexpr unsigned kVisibleStyles = kStyleBold | kStyleItalic | kStyleUnderline | kStyleSmallCaps | kStyleSuper | kStyleSub;

unsigned char colour_of(const text_reader_state& st) {
  if (st.colour == 0) return kColourNone;
  if (st.colour == st.red) return kColourRed;
  if (st.colour == st.green) return kColourGreen;
  if (st.colour == st.blue) return kColourBlue;
  return kColourNone;
}

}  // namespace

buffer_writer::buffer_writer(GtkTextBuffer* buffer, format_table& formats, GtkTextMark* at, bool announce)
    : buffer_(buffer), formats_(formats), at_(at), announce_(announce) {}

void buffer_writer::init(text_reader_state& st, unsigned flags) {
  pending_.clear();
  runs_.clear();
  pending_chars_ = 0;
  line_bytes_ = 0;
  have_current_ = false;
  special_open_ = cell_pending_ = last_was_paragraph_ = false;
}

char_format buffer_writer::format_of(const text_reader_state& st) {
  char_format f;
  f.size = encoding_default_size();
  if (st.text_mode()) return f;
  f.styles = st.styles & kVisibleStyles;
  f.size = st.size;
  f.font = st.font < 0 ? 0 : st.font;
  f.colour = colour_of(st);
  f.protect = st.protect;
  f.hidden = st.hidden;
  f.centred = st.centred;
  f.indent = st.inside_table ? 0 : st.first_line_indent;
  if (st.inside_table) {
    if (row_ < 0 || st.cell_edges != row_edges_) {
      row_edges_ = st.cell_edges;
      row_ = formats_.row_index(row_edges_);
    }
    f.row = row_;
  }
  return f;
}

char_format buffer_writer::mark_format(const text_reader_state& st) {
  char_format f = format_of(st);
  f.colour = kColourNone;
  f.protect = f.hidden = false;
  return f;
}

void buffer_writer::flush() {
  if (pending_.empty()) return;
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_mark(buffer_, &at, at_);
  const long base = gtk_text_iter_get_offset(&at);
  // Unannounced, the text goes in through the buffer's own handler: the
  // signal's check of the whole text, which the buffer checks again, is a
  // twentieth of a fill, and this text is valid UTF-8 as it is made (add
  // maps what a buffer cannot hold, put_ascii takes printable ASCII).
  if (announce_)
    gtk_text_buffer_insert(buffer_, &at, pending_.data(), static_cast<int>(pending_.size()));
  else
    GTK_TEXT_BUFFER_GET_CLASS(buffer_)->insert_text(buffer_, &at, pending_.data(), static_cast<int>(pending_.size()));
  // The tags go on through the buffer's own handler of "apply-tag": the
  // signal's emission costs a quarter of each tagging, and nothing listens
  // to it (text views and their accessibility follow the buffer's
  // insertions and marks, not its tags).
  auto apply_tag = GTK_TEXT_BUFFER_GET_CLASS(buffer_)->apply_tag;
  // The plain format's tag (the first, so the weakest) goes over the whole
  // insertion at once; the other formats' tags go over their runs. Each
  // tag change outdates every iterator, and moving an outdated one costs
  // two walks of the buffer's tree where placing a new one costs one.
  GtkTextIter a, b;
  gtk_text_buffer_get_iter_at_offset(buffer_, &a, static_cast<int>(base));
  b = at;
  apply_tag(buffer_, formats_.tag_for(formats_.default_format()), &a, &b);
  for (size_t i = 0; i < runs_.size(); ++i) {
    if (!runs_[i].tag) continue;
    const long end = i + 1 < runs_.size() ? runs_[i + 1].start : pending_chars_;
    gtk_text_buffer_get_iter_at_offset(buffer_, &a, static_cast<int>(base + runs_[i].start));
    gtk_text_buffer_get_iter_at_offset(buffer_, &b, static_cast<int>(base + end));
    apply_tag(buffer_, runs_[i].tag, &a, &b);
  }
  break_long_lines(base);
  pending_.clear();
  runs_.clear();
  pending_chars_ = 0;
  have_current_ = false;
}

void buffer_writer::break_long_lines(long base) {
  const char* text = pending_.data();
  const size_t size = pending_.size();
  size_t from = 0;
  size_t carried = line_bytes_;
  for (;;) {
    const void* nl = std::memchr(text + from, '\n', size - from);
    const size_t to = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text) : size;
    // A line of fewer bytes than kLongRun has fewer characters too: only a
    // longer one is counted out.
    if (carried + (to - from) > static_cast<size_t>(kLongRun)) {
      const long start = base + g_utf8_strlen(text, static_cast<gssize>(from));
      break_long_runs(start, start + g_utf8_strlen(text + from, static_cast<gssize>(to - from)));
    }
    if (!nl) {
      line_bytes_ = carried + (to - from);
      return;
    }
    carried = 0;
    from = to + 1;
  }
}

void buffer_writer::break_long_runs(long start, long end) {
  static constexpr const char* kName = "lexmere-run-break";
  GtkTextTagTable* table = gtk_text_buffer_get_tag_table(buffer_);
  GtkTextTag* tag = gtk_text_tag_table_lookup(table, kName);
  if (!tag) tag = gtk_text_buffer_create_tag(buffer_, kName, nullptr);
  auto apply_tag = GTK_TEXT_BUFFER_GET_CLASS(buffer_)->apply_tag;
  // The odd stretches: [kLongRun, 2 kLongRun), [3 kLongRun, 4 kLongRun) ...
  for (long from = (start / (2 * kLongRun)) * 2 * kLongRun + kLongRun; from < end; from += 2 * kLongRun) {
    const long a_at = std::max(from, start), b_at = std::min(from + kLongRun, end);
    if (a_at >= b_at) continue;
    GtkTextIter a, b;
    gtk_text_buffer_get_iter_at_offset(buffer_, &a, static_cast<int>(a_at));
    gtk_text_buffer_get_iter_at_offset(buffer_, &b, static_cast<int>(b_at));
    apply_tag(buffer_, tag, &a, &b);
  }
}

void buffer_writer::use_format(const char_format& f) {
  if (have_current_ && f == current_) return;
  current_ = f;
  have_current_ = true;
  current_tag_ = f == formats_.default_format() ? nullptr : formats_.tag_for(f);
  if (runs_.empty() || runs_.back().tag != current_tag_) runs_.push_back({pending_chars_, current_tag_});
}

void buffer_writer::add(char32_t code, const char_format& f) {
  use_format(f);
  // A text buffer holds Unicode scalar values only, and refuses an
  // insertion with anything else in it whole: half of a surrogate pair (a
  // lone RTF \u word gives one) shows as U+FFFD.
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = 0xFFFD;
  if (code < 0x80)
    pending_ += static_cast<char>(code);
  else
    append_utf8(pending_, code);
  ++pending_chars_;
  ++inserted_;
  last_was_paragraph_ = false;
}

void buffer_writer::add_text(std::string_view ascii, const char_format& f) {
  for (char c : ascii) add(static_cast<unsigned char>(c), f);
}

void buffer_writer::set_property(text_reader_state& st, int property, int value) {
  const bool text_mode = st.text_mode();
  switch (property) {
    case kPropPlain:
      st.font = rtf_row_font(st.font_map[st.default_font_row]);
      if (!text_mode) {
        st.styles = 0;
        st.size = encoding_default_size();
      }
      set_property(st, kPropColour, 0);
      break;
    case kPropBold:
    case kPropItalic:
    case kPropUnderline:
    case kPropSmallCaps: {
      if (text_mode) break;
      const unsigned bit = property == kPropBold     ? kStyleBold
                           : property == kPropItalic ? kStyleItalic
                           : property == kPropUnderline ? kStyleUnderline
                                                        : kStyleSmallCaps;
      st.styles = value ? st.styles | bit : st.styles & ~bit;
      break;
    }
    case kPropSubscript:
      if (text_mode) break;
      st.styles = value ? (st.styles & ~kStyleSuper) | kStyleSub : st.styles & ~kStyleSub;
      break;
    case kPropSuperscript:
      if (text_mode) break;
      st.styles = value ? (st.styles & ~kStyleSub) | kStyleSuper : st.styles & ~kStyleSuper;
      break;
    case kPropColour:
      if (value != 0 && st.colour == 0) {
        st.colour = value;
        st.saved_font = st.font;
        if (value == st.green || value == st.red) st.font = -1;
      } else if (value == 0 && st.colour != 0) {
        close_special(st);
        st.font = st.saved_font;
        st.colour = 0;
        st.hidden = false;
      }
      break;
    case kPropFont:
      if (!text_mode && !(st.colour != 0 && (st.colour == st.green || st.colour == st.red)))
        st.font = rtf_row_font(st.font_map[value]);
      break;
    case kPropSize: st.size = value; break;
    case kPropProtected: st.protect = value != 0; break;
    // In the reading state, so that the group that hid the text ends it.
    case kPropHidden: st.hidden = !text_mode && value != 0; break;
    default: break;
  }
}

void buffer_writer::end_subsup(text_reader_state& st) { st.styles &= ~(kStyleSuper | kStyleSub); }

void buffer_writer::pop_style(text_reader_state& st, unsigned saved_styles) {
  if (!st.text_mode()) st.styles = saved_styles;
}

void buffer_writer::put_char(text_reader_state& st, char32_t code) {
  if (cell_pending_) {
    cell_pending_ = false;
    char_format cell = mark_format(st);
    cell.cell = true;
    add('\t', cell);
  }
  add(code, format_of(st));
}

void buffer_writer::put_ascii(text_reader_state& st, std::string_view run) {
  if (run.empty()) return;
  if (cell_pending_) {  // the cell mark goes before the first character
    put_char(st, static_cast<unsigned char>(run[0]));
    run.remove_prefix(1);
    if (run.empty()) return;
  }
  use_format(format_of(st));
  pending_.append(run);
  const long n = static_cast<long>(run.size());
  pending_chars_ += n;
  inserted_ += n;
  last_was_paragraph_ = false;
  if (pending_.size() >= kFlushBytes) flush();
}

void buffer_writer::line_break(text_reader_state& st) { put_char(st, 0x2028); }
void buffer_writer::soft_hyphen(text_reader_state& st) { put_char(st, 0xAD); }
void buffer_writer::nb_hyphen(text_reader_state& st) { put_char(st, 0x2011); }

void buffer_writer::special_code(text_reader_state& st, unsigned char byte) {
  char_format f = format_of(st);
  f.colour = kColourRed;
  f.protect = true;
  if (!special_open_) {
    add_text("<S-", f);
    special_open_ = true;
  }
  static const char kHex[] = "0123456789abcdef";
  add(static_cast<unsigned char>(kHex[byte >> 4]), f);
  add(static_cast<unsigned char>(kHex[byte & 15]), f);
}

void buffer_writer::special_string(text_reader_state& st, std::string_view bytes) {
  for (char b : bytes) special_code(st, static_cast<unsigned char>(b));
}

void buffer_writer::close_special(text_reader_state& st) {
  if (!special_open_) return;
  special_open_ = false;
  char_format f = format_of(st);
  f.colour = kColourRed;
  f.protect = true;
  add('>', f);
}

void buffer_writer::cell_end(text_reader_state& st) { cell_pending_ = true; }

// A row ends as a paragraph does; its row format tells the walker that
// the line end closes a row.
void buffer_writer::row_end(text_reader_state& st) { paragraph_end(st); }

void buffer_writer::paragraph_end(text_reader_state& st) {
  cell_pending_ = false;
  add('\n', mark_format(st));
  last_was_paragraph_ = true;
}

void buffer_writer::trim_trailing(text_reader_state& st) {
  if (!last_was_paragraph_) return;
  if (!pending_.empty() && pending_.back() == '\n') {
    pending_.pop_back();
    --inserted_;
    --pending_chars_;
    if (runs_.back().start == pending_chars_) runs_.pop_back();
    have_current_ = false;
  }
  last_was_paragraph_ = false;
}

}  // namespace lexmere::textgui
